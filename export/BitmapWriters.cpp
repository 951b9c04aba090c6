// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/BitmapWriters.h"

namespace {

std::string reasonText(const vcl::EStreamError& error) {
    return error.Reason() ? ": " + error.Reason().message() : std::string();
}

// Runs `action` on the file `fileName`: the problem, for the user, when it failed.
template <class Action>
std::optional<std::string> attempt(const std::string& fileName, Action&& action) {
    // EFCreateError is caught ahead of EStreamError, its base; the other way round, a file that
    // could not be created would be reported as one that could not be written.
    try {
        action();
        return std::nullopt;
    } catch (const vcl::EFCreateError& error) {
        return "Cannot create file " + fileName + reasonText(error);
    } catch (const vcl::EStreamError& error) {
        return "Cannot write file " + fileName + reasonText(error);
    } catch (const std::exception& error) {
        return "Cannot write file " + fileName + ": " + error.what();
    }
}

} // namespace

BitmapWriters::BitmapWriters(unsigned Threads, std::size_t Capacity, std::function<void()> Finished)
    : m_capacity(Capacity)
    , m_finished(std::move(Finished)) {
    for (unsigned i = 0; i < Threads; ++i)
        m_threads.emplace_back([this](std::stop_token stop) { run(stop); });
}

BitmapWriters::~BitmapWriters() {
    {
        // A stopped wait still returns its predicate's value, so with jobs left in the queue the
        // writers would go on writing them; emptying it first lets each end after its current job.
        const std::scoped_lock lock(m_mutex);
        m_queue.clear();
    }
    for (std::jthread& thread : m_threads)
        thread.request_stop();
    m_wake.notify_all();
}

bool BitmapWriters::TryPush(WriteJob& Job) {
    {
        const std::scoped_lock lock(m_mutex);
        if (m_queue.size() >= m_capacity)
            return false;
        // The turn is taken under the same lock as the append, so queue order and turn order
        // agree.
        m_queue.push_back({m_queued++, std::move(Job)});
    }
    m_wake.notify_one();
    return true;
}

std::unique_ptr<vcl::TBitmap> BitmapWriters::TakeWritten() {
    const std::scoped_lock lock(m_mutex);
    if (m_free.empty())
        return nullptr;
    std::unique_ptr<vcl::TBitmap> bitmap = std::move(m_free.back());
    m_free.pop_back();
    return bitmap;
}

void BitmapWriters::DropWaiting() {
    const std::scoped_lock lock(m_mutex);
    m_queue.clear();
}

bool BitmapWriters::Idle() const {
    const std::scoped_lock lock(m_mutex);
    // A job being written is no longer in the queue, so m_busy has to be tested too; run() changes
    // both under one lock.
    return m_queue.empty() && m_busy == 0;
}

int BitmapWriters::Written() const {
    const std::scoped_lock lock(m_mutex);
    return m_written;
}

std::optional<std::string> BitmapWriters::Failure() const {
    const std::scoped_lock lock(m_mutex);
    return m_failure;
}

bool BitmapWriters::write(const Queued& queued) {
    const WriteJob& job = queued.job;
    std::optional<vcl::ReplacementFile> file;
    std::optional<std::string> failure = attempt(job.FileName, [&] {
        file.emplace(job.FileName);
        if (!job.Bitmap->SaveToStream(
                [&](std::span<const std::uint8_t> bytes) { return file->write(bytes); }))
            throw vcl::EWriteError("Stream write error", file->writeError());
    });
    std::unique_lock lock(m_mutex);
    const auto failedBefore = [&] {
        return m_failedTurn && *m_failedTurn < queued.turn;
    };
    if (!failure) {
        // With turns 3, 4 and 5 under way and 5 ready first, 5 sleeps until m_turn reaches 5, or
        // gives up if 3 or 4 fails. Jobs leave the queue in turn order, so every earlier turn has
        // already been started or finished.
        m_turnTaken.wait(lock, [&] { return m_turn == queued.turn || failedBefore(); });
        if (failedBefore())
            return false; // the temporary goes with `file`
        // Commits unlocked so that the feeding thread is not held up by the disk; m_turn stays at
        // this job meanwhile, so no other commit can overlap it.
        lock.unlock();
        failure = attempt(job.FileName, [&] { file->commit(); });
        lock.lock();
    }
    const bool written = !failure;
    if (failure) {
        // The message kept goes by frame number, the cut-off below by turn: if turn 5 fails and
        // then turn 4, m_failedTurn drops to 4 and turn 5's file is not committed either.
        if (!m_failure || job.Frame < m_failedFrame) {
            m_failure = std::move(failure);
            m_failedFrame = job.Frame;
        }
        if (!m_failedTurn || queued.turn < *m_failedTurn)
            m_failedTurn = queued.turn;
        m_queue.clear();
    }
    // A job that failed before its turn leaves the turn to the jobs before it.
    if (m_turn == queued.turn)
        ++m_turn;
    // Each waiting writer waits for a different turn, so waking just one could wake the wrong one.
    m_turnTaken.notify_all();
    return written;
}

void BitmapWriters::run(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    while (m_wake.wait(lock, stop, [this] { return !m_queue.empty(); })) {
        Queued queued = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_busy;
        lock.unlock();
        const bool written = write(queued);
        lock.lock();
        --m_busy;
        m_free.push_back(std::move(queued.job.Bitmap));
        if (written)
            ++m_written;
        // The callback runs without the lock, so it may call Idle() or Written(), which take this
        // non-recursive mutex.
        lock.unlock();
        if (m_finished)
            m_finished();
        lock.lock();
    }
}
