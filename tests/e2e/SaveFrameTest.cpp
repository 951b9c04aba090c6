// The real program saves the frame on screen: a movie opened through its open dialog, then Image >
// Save Image and a file name typed into the real save dialog. The file must hold FFmpeg's frame.
#include "tests/e2e/ProgramWindow.h"
#include "tests/e2e/ScreenProbes.h"
#include "tests/support/BmpFile.h"
#include "tests/support/FfmpegReference.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

class SaveFrame : public ProgramWindow {
protected:
    // Chooses the command that opens the dialog titled `title` (menu `letter`, item `index`), types
    // `path` over the dialog's file name and presses Return; true once the dialog has closed.
    //
    // Qt's dialog completes a typed name from folder listings made by a thread of its own; on a
    // busy machine the name box now and then ends up with a completion instead of the path, and
    // Return then lists a folder instead of closing. A user would type the name again: so does
    // this, after cancelling the dialog.
    bool typeIntoDialog(const char* letter, int index, const std::string& title,
                        const std::string& path) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            chooseMenuItem(letter, index);
            const auto dialog = m_x.waitForWindow(title, 10s);
            if (!dialog)
                return false;
            waitUntilStill(*dialog);
            m_x.focus(*dialog);
            m_x.type({"Control_L", "a"});
            m_x.typeText(path);
            m_x.type({"Return"});
            if (m_x.waitForNoWindow(title, 3s)) {
                m_x.focus(m_window);
                return true;
            }
            std::cerr << "the name was typed again after attempt " << attempt << "\n";
            for (int i = 0; i < 3 && m_x.findWindow(title); ++i) {
                m_x.focus(*m_x.findWindow(title));
                m_x.type({"Escape"});
                m_x.waitForNoWindow(title, 1s);
            }
            m_x.focus(m_window);
        }
        return false;
    }

    QTemporaryDir m_out;
};

TEST_F(SaveFrame, SaveImageWritesTheFrameOnScreenAsFfmpegDecodesIt) {
    ASSERT_TRUE(m_out.isValid());
    const std::string movie = testsupport::mediaPath("e2e_bgr24_160x121.avi");
    ASSERT_TRUE(typeIntoDialog("f", 0, "Open — Stillpick 1", movie)) << "the movie did not open";
    // The readout strip at the bottom shows the frame's number once the movie is loaded.
    const QImage loaded = waitForScreen([](const QImage& shot) {
        return containsColour(shot, QRect(0, menuBarHeight(shot) + 284, clientWidth, 16), clLime);
    });
    ASSERT_TRUE(
        containsColour(loaded, QRect(0, menuBarHeight(loaded) + 284, clientWidth, 16), clLime))
        << "no readout after opening the movie";
    const std::string target = m_out.path().toStdString() + "/frame 0";
    // The first item of the Image menu that can be chosen is Save Image.
    ASSERT_TRUE(typeIntoDialog("i", 0, "Save Image 0 — Stillpick 1", target))
        << "the save dialog did not take the name";

    // The file is renamed into place once written whole: its existence is the end of the save.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(target) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const testsupport::BmpFile bmp = testsupport::readBmp(target);
    ASSERT_EQ(bmp.error, "") << target;
    EXPECT_EQ(bmp.width(), 160);
    EXPECT_EQ(bmp.height(), 121);
    EXPECT_EQ(bmp.info.biBitCount, 24);
    EXPECT_TRUE(bmp.bgr == testsupport::ffmpegFrame(movie, 0)) << "not FFmpeg's frame 0";
}

} // namespace
