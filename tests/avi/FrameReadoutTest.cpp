// SPDX-License-Identifier: GPL-3.0-or-later
// The frame readout and the frame shown as the frame spin edit moves: frame numbers limited to
// the stream, times in whole minutes and whole seconds, not reduced modulo 60.
#include "tests/app/MovieFormFixture.h"

namespace movietest {
namespace {

using FrameReadout = MovieForm;

TEST_F(FrameReadout, ShowsMinutesAndTotalSecondsOfTheFrameTime) {
    // 15 frames a second, 16 x 16 pixels, shown centred at (209 - 8, 98 - 8).
    const std::string movie = testsupport::mediaPath("readout_15fps_124s.avi");
    open(movie);
    ASSERT_EQ(readout(), " FRAME:0 TIME: 0:0");
    struct Case {
        int frame;
        const char* shown;
    };
    for (const Case c : {Case{14, " FRAME:14 TIME: 0:0"}, Case{15, " FRAME:15 TIME: 0:1"},
                         Case{45, " FRAME:45 TIME: 0:3"}, Case{899, " FRAME:899 TIME: 0:59"},
                         Case{900, " FRAME:900 TIME: 1:60"}, Case{922, " FRAME:922 TIME: 1:61"},
                         Case{1800, " FRAME:1800 TIME: 2:120"}, Case{0, " FRAME:0 TIME: 0:0"}}) {
        typeFrame(std::to_string(c.frame));
        EXPECT_EQ(readout(), c.shown);
    }
    typeFrame("1800");
    EXPECT_TRUE(showsFrameAt(display(), referenceFrame(movie, 1800, 16, 16), 201, 90));
}

TEST_F(FrameReadout, FrameNumbersAreLimitedToTheStream) {
    open(everydayMovie());
    const auto frames = testsupport::ffmpegFrames(everydayMovie(), 320 * 240 * 3);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(everydayFrames));
    struct Case {
        const char* typed;
        int frame;
    };
    for (const Case c : {Case{"30", 30}, Case{"-1", 0}, Case{"60", 59}, Case{"59", 59},
                         Case{"2147483647", 59}, Case{"-2147483648", 0}, Case{"1", 1}}) {
        typeFrame(c.typed);
        EXPECT_EQ(readout().substr(0, readout().find(" TIME")), " FRAME:" + std::to_string(c.frame))
            << c.typed;
        EXPECT_TRUE(showsFrameAt(display(), {320, 240, frames[c.frame]}, 49, 0)) << c.typed;
    }
}

} // namespace
} // namespace movietest
