// SPDX-License-Identifier: GPL-3.0-or-later
// The real program writes a movie's sound: the movie opened through its open dialog, then
// File > Extract Wave Audio and a path typed into the real save dialog. The wave file must hold
// what FFmpeg's own copy of the stream holds.
#include "tests/e2e/ProgramWindow.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveReference.h"

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

class WaveWindow : public ProgramWindow {
protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        ASSERT_TRUE(m_out.isValid());
    }
    std::string path(const std::string& name) const { return m_out.path(name); }

    // The wave file at `path` once it is complete (its RIFF size matches the file), or false when
    // it is not within `timeout`.
    static bool waitForWave(const std::string& path, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            const testsupport::WaveLayout layout = testsupport::waveLayout(path);
            if (layout.wave && layout.hasData && layout.riffSize == layout.fileSize - 8)
                return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    testsupport::TempFolder m_out;
};

TEST_F(WaveWindow, TheFileMenuWritesTheSoundThroughTheSaveDialog) {
    const std::string movie = testsupport::mediaPath("video_audio.avi");
    ASSERT_TRUE(chooseFileThroughMenu("f", 0, "Open — Stillpick 1", movie))
        << "the open dialog did not take the movie";
    // The movie is loaded once its first frame is drawn and the window is still.
    waitUntilStill(m_window);

    const std::string target = path("sound.wav");
    ASSERT_TRUE(chooseFileThroughMenu("f", 1, "Extract Wave Audio  — Stillpick 1", target))
        << "the save dialog did not take the name";
    ASSERT_TRUE(waitForWave(target, 10s)) << "no complete wave file at " << target;

    ASSERT_TRUE(testsupport::ffmpegCopyAudio(movie, path("ffmpeg.wav")));
    EXPECT_EQ(testsupport::waveLayout(target).format,
              testsupport::waveLayout(path("ffmpeg.wav")).format);
    EXPECT_TRUE(testsupport::waveData(target) == testsupport::waveData(path("ffmpeg.wav")))
        << "the sound's bytes differ from FFmpeg's";
    EXPECT_EQ(testsupport::ffprobeWarnings(target), "");
    save(screenshot(), "wave_exported.png");
}

} // namespace
