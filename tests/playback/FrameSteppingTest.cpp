// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping through a movie on the real form: typing into the frame spin edit, the to-start and
// to-end buttons, and pressing and holding the forward and backward buttons with real mouse
// events, whose release is handled inside the stepping loop.
#include "platform/vcl/qt/QtWindow.h"
#include "tests/app/MovieFormFixture.h"
#include "tests/support/ReadoutFrame.h"
#include "tests/support/WrittenAvi.h"

#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace vcl;

namespace movietest {
namespace {

class FrameStepping : public MovieForm {
protected:
    void SetUp() override {
        MovieForm::SetUp();
        frames = testsupport::ffmpegFrames(everydayMovie(), 320 * 240 * 3);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(everydayFrames));
    }

    int readoutFrame() const { return testsupport::readoutFrame(readout()); }

    // The readout shows `frame` and the display draws FFmpeg's picture of it.
    testing::AssertionResult atFrame(int frame) const {
        if (readoutFrame() != frame)
            return testing::AssertionFailure() << "the readout shows \"" << readout() << "\"";
        return showsFrameAt(display(), {320, 240, frames[frame]}, 49, 0);
    }

    // A press whose release is already waiting when the stepping loop starts.
    static void quickClick(TControl* button, Qt::MouseButton which) {
        QWidget* widget = vcl::qt::widgetOf(*button);
        const QPoint at = middle(button);
        QTimer::singleShot(0, widget, [=] { QTest::mouseRelease(widget, which, {}, at); });
        QTest::mousePress(widget, which, {}, at);
    }

    // Presses `button` and releases it from inside the stepping loop the first time
    // `releaseNow(passes)` is true, asked on every pass of the event loop. Returns the frame the
    // readout showed when the release came.
    int hold(TControl* button, Qt::MouseButton which, const std::function<bool(int)>& releaseNow) {
        QWidget* widget = vcl::qt::widgetOf(*button);
        const QPoint at = middle(button);
        QTimer poll;
        poll.setInterval(0);
        int passes = 0;
        int frameAtRelease = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Released after a while in any case, so that a fault fails instead of hanging.
            if (!releaseNow(++passes) && std::chrono::steady_clock::now() < deadline)
                return;
            poll.stop();
            frameAtRelease = readoutFrame();
            QTest::mouseRelease(widget, which, {}, at);
        });
        poll.start();
        QTest::mousePress(widget, which, {}, at);
        EXPECT_FALSE(poll.isActive()) << "the press returned before its release";
        poll.stop();
        return frameAtRelease;
    }

    std::vector<std::vector<std::uint8_t>> frames;
};

TEST_F(FrameStepping, AQuickClickStepsExactlyOneFrameWithEitherMouseButton) {
    open(everydayMovie());
    struct Case {
        TABitbtn* button;
        Qt::MouseButton which;
        int frame;
    };
    const Case cases[] = {
        {form->FFBtn, Qt::LeftButton, 1},  {form->FFBtn, Qt::RightButton, 2},
        {form->FFBtn, Qt::LeftButton, 3},  {form->RRBtn, Qt::LeftButton, 2},
        {form->RRBtn, Qt::RightButton, 1}, {form->RRBtn, Qt::LeftButton, 0},
        {form->RRBtn, Qt::LeftButton, 0},
    };
    for (const Case& c : cases) {
        quickClick(c.button, c.which);
        EXPECT_TRUE(atFrame(c.frame)) << c.button->Name() << " to " << c.frame;
    }
    click(form->EndBtn);
    quickClick(form->FFBtn, Qt::LeftButton);
    EXPECT_TRUE(atFrame(everydayFrames - 1));
    // The buttons leave the spin edit as it was.
    EXPECT_EQ(form->FrameEdit->EditText(), "0");
}

TEST_F(FrameStepping, HoldingStepsUntilTheReleaseAndOnceMore) {
    open(everydayMovie());
    const int forward = hold(form->FFBtn, Qt::LeftButton, [&](int) { return readoutFrame() >= 5; });
    EXPECT_GE(forward, 5);
    EXPECT_TRUE(atFrame(forward + 1));

    const int start = readoutFrame();
    const int backward =
        hold(form->RRBtn, Qt::RightButton, [&](int) { return readoutFrame() <= start - 3; });
    EXPECT_LE(backward, start - 3);
    EXPECT_TRUE(atFrame(backward - 1));
}

// A press shorter than the desktop's press-and-hold delay is a click of one frame; held longer,
// the button steps on, but not before the delay has passed.
TEST_F(FrameStepping, AClickOfAHumansLengthStepsOnceAndAHoldStepsAfterTheDelay) {
    using namespace std::chrono;
    open(everydayMovie());
    const milliseconds delay = Application->pressAndHoldDelay();
    ASSERT_GT(delay, 100ms);
    auto pressed = steady_clock::now();
    hold(form->FFBtn, Qt::LeftButton, [&](int) { return steady_clock::now() - pressed >= 100ms; });
    EXPECT_TRUE(atFrame(1)) << "a click of 100 ms";
    hold(form->RRBtn, Qt::LeftButton, [&](int) { return steady_clock::now() - pressed >= 100ms; });

    pressed = steady_clock::now();
    steady_clock::time_point secondStep;
    hold(form->FFBtn, Qt::LeftButton, [&](int) {
        if (readoutFrame() == 2 && secondStep == steady_clock::time_point())
            secondStep = steady_clock::now();
        return readoutFrame() >= 10;
    });
    EXPECT_GE(readoutFrame(), 10);
    EXPECT_GE(secondStep - pressed, delay) << "the second step came before the delay";
}

// CPU time of the calling thread.
std::chrono::nanoseconds threadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

TEST_F(FrameStepping, TheLoopWaitsForTheDelayIdle) {
    using namespace std::chrono;
    open(everydayMovie());
    const milliseconds delay = Application->pressAndHoldDelay();
    const auto wallStart = steady_clock::now();
    const nanoseconds cpuStart = threadCpuTime();
    // Released shortly before the delay ends: the loop has only waited meanwhile.
    QTimer::singleShot(delay - 100ms, [&] {
        QTest::mouseRelease(vcl::qt::widgetOf(*form->FFBtn), Qt::LeftButton, {},
                            middle(form->FFBtn));
    });
    QTest::mousePress(vcl::qt::widgetOf(*form->FFBtn), Qt::LeftButton, {}, middle(form->FFBtn));
    const nanoseconds cpu = threadCpuTime() - cpuStart;
    const auto wall = steady_clock::now() - wallStart;
    EXPECT_TRUE(atFrame(1));
    // A loop that spun would have used the processor for all of the wait.
    EXPECT_LT(cpu, wall / 3) << duration_cast<milliseconds>(cpu).count() << " ms of CPU in "
                             << duration_cast<milliseconds>(wall).count() << " ms";
}

TEST_F(FrameStepping, HoldingAtEitherEndKeepsTheFrame) {
    open(everydayMovie());
    // Held until the loop has stepped for a while.
    const auto pastTheDelay = [] {
        return [start = std::chrono::steady_clock::now()](int) {
            return std::chrono::steady_clock::now() - start >
                   Application->pressAndHoldDelay() + std::chrono::milliseconds(200);
        };
    };
    hold(form->RRBtn, Qt::LeftButton, pastTheDelay());
    EXPECT_TRUE(atFrame(0));
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");

    click(form->EndBtn);
    hold(form->FFBtn, Qt::LeftButton, pastTheDelay());
    EXPECT_TRUE(atFrame(everydayFrames - 1));
    EXPECT_EQ(readout(), " FRAME:59 TIME: 0:3");
}

TEST_F(FrameStepping, StartAndEndButtonsGoToTheFirstAndLastFrame) {
    open(everydayMovie());
    typeFrame("30");
    ASSERT_TRUE(atFrame(30));
    click(form->EndBtn);
    EXPECT_TRUE(atFrame(59));
    click(form->StartBtn);
    EXPECT_TRUE(atFrame(0));
    click(form->EndBtn);
    EXPECT_TRUE(atFrame(59));
    EXPECT_EQ(form->FrameEdit->EditText(), "30");
}

TEST_F(FrameStepping, TheSpinEditStepsFromItsOwnValueNotFromTheCurrentFrame) {
    open(everydayMovie());
    typeFrame("10");
    click(form->EndBtn);
    ASSERT_TRUE(atFrame(59));
    focus(form->FrameEdit);
    QTest::keyClick(vcl::qt::lineEditOf(*form->FrameEdit), Qt::Key_Up);
    EXPECT_EQ(form->FrameEdit->EditText(), "11");
    EXPECT_TRUE(atFrame(11));
}

TEST_F(FrameStepping, TypedFramesAreShownAtOnceAndLimitedWhenTheFocusLeaves) {
    open(everydayMovie());
    struct Case {
        const char* typed;
        int shown;
        const char* afterFocusLeaves;
    };
    for (const Case& c :
         {Case{"100", 59, "59"}, Case{"-7", 0, "0"}, Case{"", 0, ""}, Case{"42", 42, "42"}}) {
        typeFrame("12");
        typeFrame(c.typed);
        EXPECT_TRUE(atFrame(c.shown)) << c.typed;
        EXPECT_EQ(form->FrameEdit->EditText(), c.typed);
        focus(form->FromEdit);
        EXPECT_EQ(form->FrameEdit->EditText(), c.afterFocusLeaves) << c.typed;
        EXPECT_TRUE(atFrame(c.shown)) << c.typed;
    }
}

TEST_F(FrameStepping, AOneFrameMovieLimitsNothingAndShowsFrameZero) {
    QTemporaryDir dir;
    const std::string single = (dir.path() + "/single.avi").toStdString();
    ASSERT_TRUE(writeAvi(single, WrittenStream{streamtypeVIDEO,
                                               videoFormat(16, 16),
                                               {std::vector<std::uint8_t>(16 * 16 * 3, 0x80)}}));
    open(single);
    ASSERT_EQ(form->FrameEdit->MaxValue(), 0);
    typeFrame("5");
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
    focus(form->FromEdit);
    EXPECT_EQ(form->FrameEdit->EditText(), "5");
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
    EXPECT_EQ(display().pixel(209, 98) & 0xFFFFFF, 0x808080U);
}

TEST_F(FrameStepping, WithoutVideoTheControlsChangeNothing) {
    open(testsupport::mediaPath("audio_only.avi"));
    ASSERT_TRUE(movieControlsEnabled(true));
    quickClick(form->FFBtn, Qt::LeftButton);
    quickClick(form->RRBtn, Qt::LeftButton);
    click(form->EndBtn);
    click(form->StartBtn);
    typeFrame("5");
    EXPECT_EQ(readout(), "");
    EXPECT_TRUE(allBlack(display()));
}

TEST_F(FrameStepping, HoldingEndsWhenAFailedOpenDisablesTheButton) {
    // The File menu works from the keyboard while the button is held. An open that fails with no
    // earlier file to reload disables the button, which then never hears its release.
    QTemporaryDir dir;
    const std::string earlier = dir.filePath("earlier.avi").toStdString();
    const std::string broken = dir.filePath("broken.avi").toStdString();
    std::filesystem::copy_file(everydayMovie(), earlier);
    std::ofstream(broken) << "not a movie";
    open(earlier);
    std::filesystem::remove(earlier);

    bool releasedByHand = false;
    // The timers die with the test: the safety release must not fire into a later test's form.
    const QObject timers;
    QTimer::singleShot(20, &timers, [&] { open(broken); });
    // A disabled button takes no mouse events, so a loop that went on is ended by its handler.
    QTimer::singleShot(3000, &timers, [&] {
        releasedByHand = true;
        form->FFBtnMouseUp(form->FFBtn, mbLeft, {}, 0, 0);
    });
    QTest::mousePress(vcl::qt::widgetOf(*form->FFBtn), Qt::LeftButton, {}, middle(form->FFBtn));
    EXPECT_FALSE(releasedByHand) << "the loop went on after its button was disabled";
    EXPECT_FALSE(form->FFBtn->Enabled());
    EXPECT_EQ(takeMessages().size(), 1U);
}

TEST_F(FrameStepping, HoldingEndsWhenTheProgramEnds) {
    // The program's end cannot be undone in this process, so it ends in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            open(everydayMovie());
            QTimer::singleShot(20, [] { Application->Terminate(0); });
            QTimer::singleShot(10000, [] { std::_Exit(3); });
            QTest::mousePress(vcl::qt::widgetOf(*form->FFBtn), Qt::LeftButton, {},
                              middle(form->FFBtn));
            std::_Exit(readoutFrame() > 0 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace movietest
