// SPDX-License-Identifier: GPL-3.0-or-later
// Playing ranges: what plays, how long it takes, where it ends, and the notifications of the
// requests, with the silent clock.
#include "tests/platform/mci/MciFixture.h"
#include "tests/support/FfmpegReference.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace mcitest {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Both ends of the range are taken from the request, and its outcome is reported to the callback
// window.
constexpr DWORD playRange = MCI_NOTIFY | MCI_FROM | MCI_TO;

// The frames the window was shown, in order, each once.
std::vector<int> framesShown(const TestWindow& window) {
    // Only neighbouring repeats are merged: paints of 30, 30, 31, 30 give 30, 31, 30, so a range
    // played again shows up again. A paint that matches no frame stays in the list as -1.
    std::vector<int> frames;
    for (const QImage& paint : window.paints())
        if (const int frame = frameShown(paint); frames.empty() || frame != frames.back())
            frames.push_back(frame);
    return frames;
}

using MciPlay = DeviceTest;

TEST_F(MciPlay, PlaysTheRangeInclusiveInRealTimeAndEndsOnItsLastFrame) {
    // Taken before the request is sent, so the measured time covers the whole range; the bound of
    // 390 ms leaves 10 ms of slack below the nominal 400 ms.
    const auto started = steady_clock::now();
    const Notification done = playAndWait(3, 12);
    const auto took = steady_clock::now() - started;
    EXPECT_EQ(done, (Notification{MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}));
    // Ten frames of 40 ms; the first is shown at once, the last for its whole 40 ms.
    EXPECT_GE(took, 390ms);
    // The end is inclusive and the position rests on the last frame played, not on the one after
    // it.
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 12u);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    const std::vector<int> frames = framesShown(window);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), 3);
    EXPECT_EQ(frames.back(), 12);
    // Sorted order still allows gaps, so a frame skipped on a slow machine does not fail the test;
    // only the first and last frames are required.
    EXPECT_TRUE(std::ranges::is_sorted(frames)) << ::testing::PrintToString(frames);
    EXPECT_EQ(std::ranges::count(frames, -1), 0);
}

TEST_F(MciPlay, WithoutRangePlaysFromThePositionToTheEnd) {
    // Leaves the position at 44, away from both the start and the end of the movie, so the next
    // play shows where it picks up.
    ASSERT_EQ(playAndWait(40, 44).code, MCI_NOTIFY_SUCCESSFUL);
    const std::size_t before = window.notifications().size();
    // Without MCI_FROM and MCI_TO the two zeros are not a range. The play runs on to frame 49, the
    // last of 50.
    ASSERT_EQ(play(device, MCI_NOTIFY, 0, 0, window.handle()), MMSYSERR_NOERROR);
    ASSERT_TRUE(pumpUntil([&] { return window.notifications().size() > before; }));
    EXPECT_EQ(window.notifications().back().code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 49u);
    EXPECT_EQ(framesShown(window).back(), 49);
}

TEST_F(MciPlay, FromAfterToShowsTheFromFrameAlone) {
    const Notification done = playAndWait(9, 4);
    EXPECT_EQ(done.code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 9u);
    // Comparing the whole list also rules out frame 4, the frames in between and any unrecognised
    // picture.
    EXPECT_EQ(framesShown(window), std::vector<int>{9});
}

TEST_F(MciPlay, ANewRequestSupersedesTheOneThatPlays) {
    ASSERT_EQ(play(device, playRange, 0, 49, window.handle()), MMSYSERR_NOERROR);
    // Waits until the first request is visibly under way, so the second one interrupts a running
    // play.
    ASSERT_TRUE(pumpUntil([&] { return status(device, MCI_STATUS_POSITION) >= 2; }));
    ASSERT_EQ(play(device, playRange, 20, 22, window.handle()), MMSYSERR_NOERROR);
    ASSERT_TRUE(pumpUntil([&] { return window.notifications().size() >= 2; }));
    const auto id = static_cast<LPARAM>(device);
    // The order matters: the replaced request reports first, and the new one reports when frame 22
    // has played. Both carry the same device id, so the code alone tells them apart.
    EXPECT_EQ(window.notifications(), (std::vector<Notification>{{MCI_NOTIFY_SUPERSEDED, id},
                                                                 {MCI_NOTIFY_SUCCESSFUL, id}}));
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 22u);
}

TEST_F(MciPlay, StopWithWaitReturnsStoppedOnTheFrameShownAndAbortsTheRequest) {
    ASSERT_EQ(play(device, playRange, 0, 49, window.handle()), MMSYSERR_NOERROR);
    ASSERT_TRUE(pumpUntil([&] { return status(device, MCI_STATUS_POSITION) >= 3; }));
    ASSERT_EQ(stop(device, window.handle()), MMSYSERR_NOERROR);
    // Read straight after the stop, with no event loop in between, because MCI_WAIT promises that
    // the device has stopped by the time the call returns.
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    const DWORD stoppedAt = status(device, MCI_STATUS_POSITION);
    // Shows that the stop cut the play short and did not come after its natural end.
    EXPECT_LT(stoppedAt, 49u);
    ASSERT_TRUE(pumpUntil([&] { return !window.notifications().empty(); }));
    // Long enough for several more frames, had any come.
    pumpFor(200ms);
    EXPECT_EQ(window.notifications(),
              (std::vector<Notification>{{MCI_NOTIFY_ABORTED, static_cast<LPARAM>(device)}}));
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), stoppedAt);
    // The reported position and the picture left on the window must name the same frame.
    EXPECT_EQ(frameShown(window.surface()), static_cast<int>(stoppedAt));
}

// Requests faster than the device begins them: each is answered once, all but the last as
// superseded, and Stop cancels the last; nothing plays after it.
TEST_F(MciPlay, ABurstOfRequestsLeavesOnlyTheLatestAndStopCancelsIt) {
    constexpr int requests = 100;
    for (int i = 0; i < requests; ++i)
        ASSERT_EQ(play(device, playRange, i % 40, i % 40 + 9, window.handle()), MMSYSERR_NOERROR);
    ASSERT_EQ(stop(device, window.handle()), MMSYSERR_NOERROR);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    const DWORD stoppedAt = status(device, MCI_STATUS_POSITION);
    ASSERT_TRUE(pumpUntil([&] { return window.notifications().size() >= requests; }));
    pumpFor(200ms);
    const auto id = static_cast<LPARAM>(device);
    std::vector<Notification> expected(requests - 1, {MCI_NOTIFY_SUPERSEDED, id});
    expected.push_back({MCI_NOTIFY_ABORTED, id});
    EXPECT_EQ(window.notifications(), expected);
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), stoppedAt);
}

TEST_F(MciPlay, StopWhileNothingPlaysChangesNothing) {
    ASSERT_EQ(playAndWait(5, 6).code, MCI_NOTIFY_SUCCESSFUL);
    const std::size_t paints = window.paints().size();
    EXPECT_EQ(stop(device, window.handle()), MMSYSERR_NOERROR);
    pumpFor(100ms);
    // The one notification is that of the finished play. That request is already answered, so the
    // stop has nothing left to abort.
    EXPECT_EQ(window.notifications().size(), 1u);
    EXPECT_EQ(window.paints().size(), paints);
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 6u);
}

TEST_F(MciPlay, PlayWithWaitReturnsWhenTheRangeHasPlayed) {
    // No window is given for a callback; the return of the call itself is the signal, and the
    // status is read without pumping.
    EXPECT_EQ(play(device, MCI_WAIT | MCI_FROM | MCI_TO, 10, 14, HWND_NONE), MMSYSERR_NOERROR);
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 14u);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
}

TEST_F(MciPlay, ARestartAfterTheNotificationLoopsTheRange) {
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_EQ(playAndWait(30, 33).code, MCI_NOTIFY_SUCCESSFUL);
    std::vector<int> frames = framesShown(window);
    // Each pass goes from 33 back to 30, so framesShown lists both ends once per pass. Frames 31
    // and 32 are not counted, as they may be skipped.
    EXPECT_EQ(std::ranges::count(frames, 30), 3);
    EXPECT_EQ(std::ranges::count(frames, 33), 3);
    EXPECT_EQ(frames.back(), 33);
}

// The threads of the process now, by id.
std::set<std::string> threads() {
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename().string());
    return ids;
}

// The device's threads last as long as it does: a play starts none, so a loop's passes run on
// the same threads.
TEST_F(MciPlay, EveryPassOfALoopRunsOnTheSameThreads) {
    std::vector<std::set<std::string>> whilePlaying;
    for (std::size_t pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(play(device, playRange, 10, 19, window.handle()), MMSYSERR_NOERROR);
        ASSERT_TRUE(pumpUntil([&] {
            const DWORD at = status(device, MCI_STATUS_POSITION);
            return at > 10 && at < 19;
        }));
        whilePlaying.push_back(threads());
        ASSERT_TRUE(pumpUntil([&] { return window.notifications().size() > pass; }));
        ASSERT_EQ(window.notifications().back().code, MCI_NOTIFY_SUCCESSFUL);
    }
    // The first pass may meet threads that the toolkit or the decoder start when first needed.
    EXPECT_EQ(whilePlaying[2], whilePlaying[1]);
}

TEST(MciClose, AbortsTheRequestThatPlays) {
    // Uses no DeviceTest, since that fixture would close the device a second time in TearDown. The
    // window here receives notifications but is not attached for pictures.
    TestWindow window;
    MCIDEVICEID device = 0;
    ASSERT_EQ(openDevice(pictureMovie(), device), MMSYSERR_NOERROR);
    ASSERT_EQ(play(device, playRange, 0, 49, window.handle()), MMSYSERR_NOERROR);
    ASSERT_EQ(closeDevice(device), MMSYSERR_NOERROR);
    ASSERT_TRUE(pumpUntil([&] { return !window.notifications().empty(); }));
    pumpFor(100ms);
    EXPECT_EQ(window.notifications(),
              (std::vector<Notification>{{MCI_NOTIFY_ABORTED, static_cast<LPARAM>(device)}}));
    // The id no longer belongs to an open device, and the zeroed block in status gives 0.
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 0u);
}

// The last frame of a 2160p movie of one key frame takes the decoder most of a second: Stop and
// Close cut that short, and the next play does not wait for it.
TEST(MciClose, StopAndCloseCutALongDecodeShort) {
    const std::string movie = testsupport::mediaPath("mci_h264_2160p.avi");
    const auto since = [](steady_clock::time_point start) {
        return duration_cast<milliseconds>(steady_clock::now() - start);
    };
    // Under ThreadSanitizer each of these pictures takes libavcodec's frame threads (intercepted at
    // every lock and copy) far longer, and a call of the decoder waits for them.
    constexpr int wider = slack == 1 ? 1 : 20;
    TestWindow window;
    MCIDEVICEID device = 0;
    ASSERT_EQ(openDevice(movie, device), MMSYSERR_NOERROR);
    ASSERT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
    ASSERT_EQ(play(device, playRange, 149, 149, window.handle()), MMSYSERR_NOERROR);
    pumpFor(100ms);
    auto started = steady_clock::now();
    ASSERT_EQ(stop(device, window.handle()), MMSYSERR_NOERROR);
    EXPECT_LT(since(started), wider * 100ms) << "Stop";
    started = steady_clock::now();
    ASSERT_EQ(play(device, playRange, 0, 0, window.handle()), MMSYSERR_NOERROR);
    ASSERT_TRUE(pumpUntil([&] { return window.notifications().size() == 2; }));
    EXPECT_EQ(window.notifications().back().code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_LT(since(started), wider * 300ms) << "the key frame's play after Stop";
    ASSERT_EQ(closeDevice(device), MMSYSERR_NOERROR);

    ASSERT_EQ(openDevice(movie, device), MMSYSERR_NOERROR);
    ASSERT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
    ASSERT_EQ(play(device, playRange, 149, 149, window.handle()), MMSYSERR_NOERROR);
    pumpFor(100ms);
    started = steady_clock::now();
    ASSERT_EQ(closeDevice(device), MMSYSERR_NOERROR);
    EXPECT_LT(since(started), wider * 100ms) << "Close";
    ASSERT_TRUE(pumpUntil([&] { return window.notifications().size() == 3; }));
    EXPECT_EQ(window.notifications().back().code, MCI_NOTIFY_ABORTED);
}

TEST(MciClose, PlaysWithoutAWindowAndClosesWhileIdle) {
    MCIDEVICEID device = 0;
    ASSERT_EQ(openDevice(pictureMovie(), device), MMSYSERR_NOERROR);
    // No window was attached, so the range has to advance without anything to draw into. The call
    // returns after frame 2, which leaves the device idle for the close.
    EXPECT_EQ(play(device, MCI_WAIT | MCI_FROM | MCI_TO, 0, 2, HWND_NONE), MMSYSERR_NOERROR);
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 2u);
    EXPECT_EQ(closeDevice(device), MMSYSERR_NOERROR);
}

} // namespace
} // namespace mcitest
