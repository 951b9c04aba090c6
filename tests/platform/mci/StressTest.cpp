// SPDX-License-Identifier: GPL-3.0-or-later
// Random sequences of the commands a program sends (open, window, place, play, stop, status,
// close) over several movies, with and without sound streams: no command holds its caller up,
// and every play request that asked for a notification is answered exactly once.
#include "tests/platform/mci/MciFixture.h"
#include "tests/support/FfmpegReference.h"

#include <QCoreApplication>
#include <algorithm>
#include <random>

namespace mcitest {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Drives one open device at a time through up to 3000 randomly drawn steps: play, stop, status,
// put, close and reopen, or just running the event loop. A single window outlives the devices and
// gathers the notifications of the whole run. Along the way the slowest timed command and the
// number of accepted play requests with MCI_NOTIFY are kept, and both are judged only after the
// last close.
TEST(MciStress, RandomCommandsNeverHoldTheCallerAndEveryRequestIsAnswered) {
    const std::vector<std::string> movies = {pictureMovie(), toneMovie(),
                                             testsupport::mediaPath("mci_tones_mp3.avi"),
                                             testsupport::mediaPath("frames_mpeg4_longgop.avi")};
    constexpr int steps = 3000;
    std::mt19937 random(20261231);
    // Draws from 0 to n - 1, so n has to be at least 1; a movie of length 0 would break the play
    // case below.
    const auto pick = [&](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };

    TestWindow window;
    MCIDEVICEID device = 0;
    DWORD length = 0;
    std::size_t asked = 0;
    milliseconds slowest{0};
    std::string slowestCommand;
    // Runs one command and keeps the longest it took.
    const auto timed = [&](const char* name, const auto& command) {
        const auto begun = steady_clock::now();
        command();
        const auto took = duration_cast<milliseconds>(steady_clock::now() - begun);
        // Whole milliseconds are compared, so commands that take less than one leave
        // slowestCommand empty.
        if (took > slowest) {
            slowest = took;
            slowestCommand = name;
        }
    };
    const auto openAny = [&] {
        timed("open", [&] {
            ASSERT_EQ(openDevice(movies[pick(static_cast<int>(movies.size()))], device),
                      MMSYSERR_NOERROR);
        });
        setWindow(device, window.handle());
        length = status(device, MCI_STATUS_LENGTH);
    };
    openAny();
    // An ASSERT inside a lambda leaves only that lambda, so a failed open has to be noticed here
    // to end the run.
    for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
            const auto from = static_cast<DWORD>(pick(static_cast<int>(length)));
            // Keeps the range inside the movie and never backwards: with length 100, from 90 and a
            // draw of 29, to is 99 and not 119.
            const auto to = std::min<DWORD>(from + pick(30), length - 1);
            const bool notify = pick(4) != 0;
            MCIERROR result = 0;
            timed("play", [&] {
                result = play(device, (notify ? MCI_NOTIFY : 0) | MCI_FROM | MCI_TO, from, to,
                              window.handle());
            });
            EXPECT_EQ(result, MMSYSERR_NOERROR);
            // A refused request is not counted, as no answer is expected for it.
            asked += notify && result == MMSYSERR_NOERROR;
            break;
        }
        case 3:
        case 4:
            timed("stop", [&] { stop(device, window.handle()); });
            break;
        case 5:
            timed("status", [&] { status(device, MCI_STATUS_POSITION); });
            break;
        case 6:
            timed("put", [&] {
                const auto at = [&](int low, int n) {
                    return static_cast<INT16>(low + pick(n));
                };
                putDestination(device, {at(0, 50), at(0, 50), at(32, 100), at(24, 100)});
            });
            break;
        case 7:
            timed("close", [&] { closeDevice(device); });
            openAny();
            break;
        default:
            pumpFor(milliseconds(pick(12)));
            break;
        }
        QCoreApplication::processEvents();
    }
    timed("close", [&] { closeDevice(device); });
    EXPECT_LT(slowest, slack * 200ms) << slowestCommand;
    // Waiting for at least the number asked finds lost answers; the further 200 ms let surplus
    // ones arrive before the exact count.
    EXPECT_TRUE(pumpUntil([&] { return window.notifications().size() >= asked; }));
    pumpFor(200ms);
    EXPECT_EQ(window.notifications().size(), asked);
}

} // namespace
} // namespace mcitest
