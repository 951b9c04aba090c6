// SPDX-License-Identifier: GPL-3.0-or-later
// Real sound on the real form: a PulseAudio server of the test's own with a null sink, whose
// monitor is recorded while the form plays frames 0 to 49 of the 25 fps movie whose sound is a
// 1 kHz tone.
#include "tests/app/MovieFormFixture.h"
#include "tests/platform/mci/PulseServer.h"

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace movietest {
namespace {

// 100 frames of 160 x 120 at 25 frames per second, MJPEG, with a 1 kHz tone.
std::string toneMovie() {
    return testsupport::mediaPath("mci_tone_25fps.avi");
}

class MciSound : public MovieForm {
protected:
    static void SetUpTestSuite() { server = std::make_unique<mcitest::PulseServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    // The device the form opens plays through the test's server.
    void SetUp() override {
        if (!server->failure().empty())
            GTEST_SKIP() << "No PulseAudio server for the test: " << server->failure();
        setenv("PULSE_SERVER", server->address().c_str(), 1);
        setenv("STILLPICK_AUDIO_OUTPUT", "pulse", 1);
        MovieForm::SetUp();
    }
    void TearDown() override {
        form.reset();
        unsetenv("PULSE_SERVER");
        setenv("STILLPICK_AUDIO_OUTPUT", "null", 1);
    }

    static std::unique_ptr<mcitest::PulseServer> server;
};

std::unique_ptr<mcitest::PulseServer> MciSound::server;

TEST_F(MciSound, APlayIsHeardForItsRangeAndEndsOnTheToFrameAfterTheSound) {
    mcitest::MonitorRecorder recorder(server->address());
    ASSERT_TRUE(recorder.waitForSound());
    open(toneMovie());
    ASSERT_TRUE(takeMessages().empty());

    // To 50: the device plays positions 0 to 49, two seconds.
    form->ToEdit->SetValue(50);
    click(form->PlayBtn);
    ASSERT_FALSE(form->PlayBtn->Enabled());
    steady_clock::time_point ended;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ended = steady_clock::now();
            return form->PlayBtn->Enabled() && readout().starts_with(" FRAME:");
        },
        30000));
    EXPECT_EQ(readout(), " FRAME:50 TIME: 0:2");
    // What the sink plays after the end: silence, for a few blocks.
    QTest::qWait(300);
    const std::vector<mcitest::MonitorRecorder::Block> blocks = recorder.finish();

    // The tone in 10 ms blocks; a block at either end with part of it still counts.
    int toneBlocks = 0;
    std::optional<steady_clock::time_point> lastTone;
    for (const auto& block : blocks)
        if (mcitest::toneLevel(block.samples, 1000, mcitest::MonitorRecorder::rate) > 0.03) {
            ++toneBlocks;
            lastTone = block.arrived;
        }
    EXPECT_NEAR(toneBlocks * 10, 2000, 40);
    ASSERT_TRUE(lastTone);
    // The play ends once the sound has been heard, not long after.
    EXPECT_GE(ended, *lastTone - 100ms);
    EXPECT_LT(ended, *lastTone + 500ms);

    // The still To frame is painted.
    pump();
    EXPECT_TRUE(
        showsFrameAt(display(), referenceFrame(toneMovie(), 50, 160, 120), 209 - 80, 98 - 60));
}

} // namespace
} // namespace movietest
