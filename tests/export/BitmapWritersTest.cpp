// SPDX-License-Identifier: GPL-3.0-or-later
// The writer threads of a range save, without the form: every job queued is written whole and
// told finished, the queue holds no more than its capacity, written bitmaps come back for the next
// frames, and a failure keeps the earliest frame's file and reason and drops what waits and what
// was queued after it, so that the files left are those of the first frames. Run under
// ThreadSanitizer too.
#include "export/BitmapWriters.h"

#include "tests/support/BmpFile.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::unique_ptr<vcl::TBitmap> bitmap(int width, int height) {
    auto made = std::make_unique<vcl::TBitmap>();
    made->SetWidth(width);
    made->SetHeight(height);
    return made;
}

// Pushes `job` until the writers take it, as the range save does between frames.
void push(BitmapWriters& writers, WriteJob job) {
    while (!writers.TryPush(job))
        std::this_thread::sleep_for(1ms);
}

void waitIdle(const BitmapWriters& writers) {
    while (!writers.Idle())
        std::this_thread::sleep_for(1ms);
}

TEST(BitmapWriters, WriteEveryJobWholeAndHandTheBitmapsBack) {
    testsupport::TempFolder dir;
    ASSERT_TRUE(dir.isValid());
    std::atomic<int> finished = 0;
    BitmapWriters writers(3, 2, [&] { ++finished; });
    std::set<const vcl::TBitmap*> made;
    for (int frame = 0; frame < 40; ++frame) {
        std::unique_ptr<vcl::TBitmap> into = writers.TakeWritten();
        if (!into)
            into = bitmap(33, 7);
        made.insert(into.get());
        push(writers, {std::move(into), dir.path(std::to_string(frame) + ".bmp"), frame});
    }
    waitIdle(writers);
    EXPECT_EQ(writers.Written(), 40);
    EXPECT_EQ(finished.load(), 40);
    EXPECT_FALSE(writers.Failure());
    EXPECT_LE(made.size(), 3u + 2u + 1u) << "bitmaps in flight: the writers', the queue's, one";
    for (int frame = 0; frame < 40; ++frame) {
        const testsupport::BmpFile bmp =
            testsupport::readBmp(dir.path(std::to_string(frame) + ".bmp"));
        EXPECT_EQ(bmp.error, "") << frame;
        EXPECT_EQ(bmp.width(), 33);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              40)
        << "no temporary file is left";
}

TEST(BitmapWriters, AFailureKeepsTheEarliestFrameAndDropsWhatWaits) {
    testsupport::TempFolder dir;
    ASSERT_TRUE(dir.isValid());
    BitmapWriters writers(2, 8, {});
    // Frames 5 to 7 go into a folder that is not there; the jobs after them wait behind.
    for (int frame = 0; frame < 20; ++frame) {
        const std::string folder = frame >= 5 && frame <= 7 ? dir.path("gone") : dir.path();
        push(writers, {bitmap(8, 8), folder + "/" + std::to_string(frame) + ".bmp", frame});
        if (frame == 4)
            waitIdle(writers);
    }
    waitIdle(writers);
    ASSERT_TRUE(writers.Failure());
    EXPECT_EQ(*writers.Failure(),
              "Cannot create file " + dir.path("gone") + "/5.bmp: No such file or directory");
    EXPECT_EQ(writers.Written(), 5) << "the jobs queued after the failure are dropped";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"0.bmp", "1.bmp", "2.bmp", "3.bmp", "4.bmp"}));
    int free = 0;
    while (writers.TakeWritten())
        ++free;
    EXPECT_GT(free, 0);
}

TEST(BitmapWriters, DropWaitingLeavesOnlyTheJobsUnderWay) {
    testsupport::TempFolder dir;
    ASSERT_TRUE(dir.isValid());
    // The one writer holds on after its first file until every other job waits in the queue.
    std::promise<void> queued;
    std::shared_future<void> allQueued = queued.get_future().share();
    BitmapWriters writers(1, 50, [allQueued] { allQueued.wait(); });
    for (int frame = 0; frame < 50; ++frame) {
        push(writers, {bitmap(64, 48), dir.path(std::to_string(frame) + ".bmp"), frame});
        while (frame == 0 && writers.Written() == 0)
            std::this_thread::sleep_for(1ms);
    }
    writers.DropWaiting();
    queued.set_value();
    waitIdle(writers);
    EXPECT_EQ(writers.Written(), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
