// SPDX-License-Identifier: GPL-3.0-or-later
// The real program started under a file-size limit, as `ulimit -f` sets one: a frame saved and a
// sound exported past the limit are told in a message box, leave no file behind, and the program
// goes on.
#include "tests/e2e/ProgramWindow.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

class FileSizeLimit : public ProgramWindow {
protected:
    // Files of at most 16 KiB: below a saved 320 x 240 frame, the movie's sound, and the shared
    // memory the sound server's client library sets up.
    std::vector<std::string> programCommand() const override {
        std::vector<std::string> command{"prlimit", "--fsize=16384", "--"};
        for (const std::string& part : ProgramWindow::programCommand())
            command.push_back(part);
        return command;
    }

    void SetUp() override {
        ProgramWindow::SetUp();
        ASSERT_TRUE(m_out.isValid());
    }

    // The program's message box over its main window (both are titled with the program's name),
    // once one shows within `timeout`.
    std::optional<XWindow> waitForMessageBox(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            for (const XWindow window : m_x.findWindows("Stillpick 1"))
                if (window != m_window)
                    return window;
            std::this_thread::sleep_for(20ms);
        } while (m_program->running() && std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

    // Reads the message box that the last command showed, as a user does, and presses its OK.
    void acknowledgeMessage(const std::string& screenshotName) {
        const auto box = waitForMessageBox(10s);
        ASSERT_TRUE(box) << (m_program->running() ? "no message was shown" : "the program ended");
        // The file dialog's end gave the main window the focus, which raised it over the box.
        m_x.focus(*box);
        waitUntilStill(*box);
        save(m_x.grab(m_x.geometry(*box)), screenshotName);
        m_x.type({"Return"});
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (m_x.findWindows("Stillpick 1").size() > 1 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_EQ(m_x.findWindows("Stillpick 1").size(), 1u) << "the message box stayed open";
        m_x.focus(m_window);
    }

    testsupport::TempFolder m_out;
};

TEST_F(FileSizeLimit, WritesPastTheLimitAreToldAndLeaveNoFile) {
    ASSERT_TRUE(chooseFileThroughMenu("f", 0, "Open — Stillpick 1",
                                      testsupport::mediaPath("video_audio.avi")))
        << "the open dialog did not take the movie";
    waitUntilStill(m_window);
    ASSERT_TRUE(m_program->running()) << "the program ended when the movie opened";

    // Save Image is the second item of the Image menu, after Copy Image.
    ASSERT_TRUE(
        chooseFileThroughMenu("i", 1, "Save Image 0 — Stillpick 1", m_out.path("frame.bmp")))
        << "the save dialog did not take the name";
    acknowledgeMessage("file_size_limit_image.png");
    ASSERT_TRUE(
        chooseFileThroughMenu("f", 1, "Extract Wave Audio  — Stillpick 1", m_out.path("sound.wav")))
        << "the save dialog did not take the name";
    acknowledgeMessage("file_size_limit_wave.png");

    EXPECT_TRUE(m_program->running());
    EXPECT_TRUE(std::filesystem::is_empty(m_out.path())) << "a file was left behind";
}

} // namespace
