// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the same movie again and again through the real open dialog, with a step after each
// open: the program's resident memory stays flat.
#include "tests/e2e/MovieWindow.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The resident memory of process `pid` in kilobytes, as the kernel counts it; 0 when unknown.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

class OpenMemory : public MovieWindow {
protected:
    // One open through the dialog, then a click on fast-forward that shows frame 1.
    void openAndStep() {
        ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());
        clickOn(ffButton);
        expectFrameShown(waitForFrame(1), 1);
    }
};

TEST_F(OpenMemory, OpeningTheSameMovieAgainAndAgainKeepsTheMemoryFlat) {
    // The first opens fill the caches that last (fonts, icons, the dialog's folder history).
    constexpr int warmUp = 8;
    constexpr int measured = 40;
    for (int i = 0; i < warmUp; ++i)
        ASSERT_NO_FATAL_FAILURE(openAndStep());
    const long before = residentKb(m_program->pid());
    ASSERT_GT(before, 0);
    for (int i = 0; i < measured; ++i)
        ASSERT_NO_FATAL_FAILURE(openAndStep());
    const long after = residentKb(m_program->pid());
    std::cerr << "resident memory " << before << " kB after " << warmUp << " opens, " << after
              << " kB after " << measured << " more\n";
    // Each new dialog's icons once went into Qt's pixmap cache for good, 28 kB an open here (1.1 MB
    // over these opens) until the cache's 10 MB limit. Flat, the heap still grows now and then
    // by a step of 64 to 132 kB, up to 350 kB over these opens in our runs; 600 kB leaves room for
    // that and catches 15 kB an open.
    EXPECT_LT(after - before, 600)
        << "grew by " << (after - before) << " kB over " << measured << " opens";
}

} // namespace
