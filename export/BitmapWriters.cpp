// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/BitmapWriters.h"

namespace {

std::string reasonText(const vcl::EStreamError& error) {
    return error.Reason() ? ": " + error.Reason().message() : std::string();
}

// The problem, for the user, when the file could not be written whole.
std::optional<std::string> write(const WriteJob& Job) {
    try {
        Job.Bitmap->SaveToFile(Job.FileName);
        return std::nullopt;
    } catch (const vcl::EFCreateError& error) {
        return "Cannot create file " + Job.FileName + reasonText(error);
    } catch (const vcl::EStreamError& error) {
        return "Cannot write file " + Job.FileName + reasonText(error);
    } catch (const std::exception& error) {
        return "Cannot write file " + Job.FileName + ": " + error.what();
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
        m_queue.push_back(std::move(Job));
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

void BitmapWriters::run(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    while (m_wake.wait(lock, stop, [this] { return !m_queue.empty(); })) {
        WriteJob job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_busy;
        lock.unlock();
        std::optional<std::string> failure = write(job);
        lock.lock();
        --m_busy;
        m_free.push_back(std::move(job.Bitmap));
        if (failure) {
            if (!m_failure || job.Frame < m_failedFrame) {
                m_failure = std::move(failure);
                m_failedFrame = job.Frame;
            }
            m_queue.clear();
        } else {
            ++m_written;
        }
        lock.unlock();
        if (m_finished)
            m_finished();
        lock.lock();
    }
}
