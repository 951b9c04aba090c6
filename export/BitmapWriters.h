// SPDX-License-Identifier: GPL-3.0-or-later
// Threads that write frame bitmaps to their files, for saving a range of frames: fed through a
// queue of a few jobs, so that memory stays flat however long the range, each file written whole
// as the bitmap's own SaveToFile writes it, and put in its place only after every job queued
// before it, so that the files written are always those of the first jobs.
//
// A failure drops the jobs still waiting, and the jobs queued after it that are under way; of the
// failures of the jobs under way then, the earliest frame's is kept. Each written bitmap is kept
// for the next frame to be rendered into: a frame's memory, fresh from the system every time, would
// cost as much as converting it. Fed and asked from one thread (the user-interface thread);
// `Finished` runs on a writer thread after every job.
#pragma once

#include "platform/vcl/Graphics.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

struct WriteJob {
    std::unique_ptr<vcl::TBitmap> Bitmap;
    std::string FileName;
    std::int32_t Frame = 0;
};

class BitmapWriters {
public:
    // `Threads` writers, at most `Capacity` jobs waiting.
    BitmapWriters(unsigned Threads, std::size_t Capacity, std::function<void()> Finished);
    BitmapWriters(const BitmapWriters&) = delete;
    BitmapWriters& operator=(const BitmapWriters&) = delete;
    // Ends the writers once the jobs under way are done; the waiting ones are dropped.
    ~BitmapWriters();

    // Queues `Job` unless the queue is full, when `Job` stays the caller's.
    bool TryPush(WriteJob& Job);
    // A bitmap that has been written, if one is free.
    std::unique_ptr<vcl::TBitmap> TakeWritten();
    // Drops the jobs that no thread has started.
    void DropWaiting();

    // Whether every job queued so far is written or dropped.
    bool Idle() const;
    // Files written whole.
    int Written() const;
    // The earliest failed frame's problem, for the user: the file's name and the system's reason.
    std::optional<std::string> Failure() const;

private:
    struct Queued {
        std::uint64_t turn; // the order it was queued in
        WriteJob job;
    };
    void run(const std::stop_token& stop);
    // Writes the job's file beside its place and, once every job queued before it is done, puts it
    // there, unless a job queued before it failed; a failure is kept for the user. True when the
    // file is in its place. Called unlocked.
    bool write(const Queued& queued);

    const std::size_t m_capacity;
    const std::function<void()> m_finished;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_turnTaken;
    std::deque<Queued> m_queue;
    std::uint64_t m_queued = 0; // jobs queued so far
    std::uint64_t m_turn = 0;   // the job whose file goes in its place next
    std::vector<std::unique_ptr<vcl::TBitmap>> m_free;
    int m_busy = 0;
    int m_written = 0;
    std::optional<std::string> m_failure;
    std::int32_t m_failedFrame = 0;
    std::optional<std::uint64_t> m_failedTurn; // the earliest job that failed
    // Last, so that the threads end before what they use goes.
    std::vector<std::jthread> m_threads;
};
