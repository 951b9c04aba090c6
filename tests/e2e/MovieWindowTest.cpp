// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with a movie: opened through its own open dialog, then stepped with the
// buttons and the frame spin edit. Each frame on the screen must be FFmpeg's frame, pixel for
// pixel, centred in the display panel, and the readout strip must follow it.
#include "tests/e2e/MovieWindow.h"

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

TEST_F(MovieWindow, OpeningShowsTheFirstFrameCentredWithItsReadout) {
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog("open_dialog.png"));
    expectFrameShown(waitForFrame(0), 0, "movie_frame_0.png");
}

TEST_F(MovieWindow, AClickOnFastForwardStepsOneFrameAndTheReadoutFollows) {
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());
    const QImage firstReadout = expectFrameShown(waitForFrame(0), 0);
    // The release is already waiting when the press is handled, as after a quick click.
    m_x.movePointer(onScreen(ffButton));
    m_program->pause();
    m_x.click();
    m_program->resume();
    const QImage nextReadout = expectFrameShown(waitForFrame(1), 1, "movie_fast_forward.png");
    EXPECT_NE(nextReadout, firstReadout);
    // A quick click makes one step: the frame stays.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(shownFrame(client(screenshot())), 1) << "the click stepped past frame 1";
}

TEST_F(MovieWindow, EndShowsTheLastFrameAndStartTheFirstAgain) {
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());
    const QImage firstReadout = expectFrameShown(waitForFrame(0), 0);
    clickOn(endButton);
    const QImage lastReadout =
        expectFrameShown(waitForFrame(lastFrame), lastFrame, "movie_end.png");
    EXPECT_NE(lastReadout, firstReadout);

    clickOn(startButton);
    EXPECT_EQ(expectFrameShown(waitForFrame(0), 0), firstReadout);
}

TEST_F(MovieWindow, AFrameNumberTypedIntoGotoFrameShowsThatFrame) {
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());
    const QImage firstReadout = expectFrameShown(waitForFrame(0), 0);
    typeInto(frameEditText, "5");
    const QImage fifthReadout = expectFrameShown(waitForFrame(5), 5, "movie_goto_5.png");
    EXPECT_NE(fifthReadout, firstReadout);

    // A number past the end shows the last frame.
    m_x.type({"Control_L", "a"});
    m_x.typeText("99");
    const QImage lastReadout =
        expectFrameShown(waitForFrame(lastFrame), lastFrame, "movie_goto_99.png");
    EXPECT_NE(lastReadout, fifthReadout);
}

} // namespace
