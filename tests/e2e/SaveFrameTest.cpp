// SPDX-License-Identifier: GPL-3.0-or-later
// The real program saves the frame on screen: a movie opened through its open dialog, then Image >
// Save Image and a file name typed into the real save dialog. The file must hold FFmpeg's frame.
#include "tests/e2e/ProgramWindow.h"
#include "tests/e2e/ScreenProbes.h"
#include "tests/support/BmpFile.h"
#include "tests/support/FfmpegReference.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

class SaveFrame : public ProgramWindow {
protected:
    QTemporaryDir m_out;
};

TEST_F(SaveFrame, SaveImageWritesTheFrameOnScreenAsFfmpegDecodesIt) {
    ASSERT_TRUE(m_out.isValid());
    const std::string movie = testsupport::mediaPath("e2e_bgr24_160x121.avi");
    ASSERT_TRUE(chooseFileThroughMenu("f", 0, "Open — Stillpick 1", movie))
        << "the movie did not open";
    // The readout strip at the bottom shows the frame's number once the movie is loaded.
    const QImage loaded = waitForScreen([](const QImage& shot) {
        return containsColour(shot, QRect(0, menuBarHeight(shot) + 284, clientWidth, 16), clLime);
    });
    ASSERT_TRUE(
        containsColour(loaded, QRect(0, menuBarHeight(loaded) + 284, clientWidth, 16), clLime))
        << "no readout after opening the movie";
    const std::string target = m_out.path().toStdString() + "/frame 0";
    // Save Image is the second item of the Image menu, after Copy Image.
    ASSERT_TRUE(chooseFileThroughMenu("i", 1, "Save Image 0 — Stillpick 1", target))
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
