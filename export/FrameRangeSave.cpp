#include "export/FrameRangeSave.h"

#include "export/FrameBitmap.h"
#include "platform/vcl/ProgressDialog.h"
#include "platform/vfw/decode/UsableCpus.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct WriteJob {
    std::unique_ptr<vcl::TBitmap> Bitmap;
    std::string FileName;
    std::int32_t Frame = 0;
};

// Threads that write bitmaps to their files, fed through a queue of a few jobs. A failure drops the
// jobs still waiting; of the failures of the jobs under way then, the earliest frame's is kept. Each finished job wakes the user-interface
// thread's wait, and its bitmap is kept for the next frame to be rendered into: a frame's memory,
// fresh from the system every time, would cost as much as converting it. Fed and asked from the
// user-interface thread.
class BitmapWriters {
public:
    BitmapWriters(unsigned Threads, std::size_t Capacity)
        : m_capacity(Capacity) {
        for (unsigned i = 0; i < Threads; ++i)
            m_threads.emplace_back([this](std::stop_token stop) { run(stop); });
    }
    BitmapWriters(const BitmapWriters&) = delete;
    BitmapWriters& operator=(const BitmapWriters&) = delete;
    ~BitmapWriters() {
        for (std::jthread& thread : m_threads)
            thread.request_stop();
        m_wake.notify_all();
    }

    // Queues `Job` unless the queue is full, when `Job` stays the caller's.
    bool TryPush(WriteJob& Job) {
        {
            const std::scoped_lock lock(m_mutex);
            if (m_queue.size() >= m_capacity)
                return false;
            m_queue.push_back(std::move(Job));
        }
        m_wake.notify_one();
        return true;
    }

    // A bitmap that has been written, if one is free.
    std::unique_ptr<vcl::TBitmap> TakeWritten() {
        const std::scoped_lock lock(m_mutex);
        if (m_free.empty())
            return nullptr;
        std::unique_ptr<vcl::TBitmap> bitmap = std::move(m_free.back());
        m_free.pop_back();
        return bitmap;
    }

    // Drops the jobs that no thread has started.
    void DropWaiting() {
        const std::scoped_lock lock(m_mutex);
        m_queue.clear();
    }

    // Whether every job queued so far is written or dropped.
    bool Idle() const {
        const std::scoped_lock lock(m_mutex);
        return m_queue.empty() && m_busy == 0;
    }
    int Written() const {
        const std::scoped_lock lock(m_mutex);
        return m_written;
    }
    std::optional<std::string> Failure() const {
        const std::scoped_lock lock(m_mutex);
        return m_failure;
    }

private:
    void run(const std::stop_token& stop) {
        std::unique_lock lock(m_mutex);
        while (m_wake.wait(lock, stop, [this] { return !m_queue.empty(); })) {
            WriteJob job = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_busy;
            lock.unlock();
            std::optional<std::string> failure = write(job);
            lock.lock();
            m_free.push_back(std::move(job.Bitmap));
            --m_busy;
            if (failure) {
                if (!m_failure || job.Frame < m_failedFrame) {
                    m_failure = std::move(failure);
                    m_failedFrame = job.Frame;
                }
                m_queue.clear();
            } else {
                ++m_written;
            }
            vcl::TProgressDialog::Wake();
        }
    }

    // The problem, for the user, when the file could not be written whole.
    static std::optional<std::string> write(const WriteJob& Job) {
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
    static std::string reasonText(const vcl::EStreamError& error) {
        return error.Reason() ? ": " + error.Reason().message() : std::string();
    }

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<WriteJob> m_queue;
    std::vector<std::unique_ptr<vcl::TBitmap>> m_free;
    int m_busy = 0;
    int m_written = 0;
    std::optional<std::string> m_failure;
    std::int32_t m_failedFrame = 0;
    // Last, so that the threads end before what they use goes.
    std::vector<std::jthread> m_threads;
};

std::string savedText(int Saved, std::int64_t Total) {
    return std::to_string(Saved) + " of " + std::to_string(Total) + " images were saved.";
}

} // namespace

std::string FrameFileName(const std::string& Chosen, std::int32_t Frame, std::int32_t Last) {
    const std::filesystem::path chosen(Chosen);
    const std::string digits = std::to_string(Frame);
    const std::size_t width = std::to_string(Last).size();
    const std::string number =
        std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
    std::filesystem::path name = chosen.parent_path();
    name /= chosen.stem().string() + "_" + number + chosen.extension().string();
    return name.string();
}

FrameRangeOutcome SaveFrameRange(const std::string& Chosen, const AVIFILEINFO& FileInfo,
                                 PAVISTREAM Stream, std::int32_t From, std::int32_t To,
                                 const std::string& Caption) {
    const std::int64_t Total = std::int64_t{To} - From + 1;
    FrameRenderer Renderer(Stream);
    vcl::TProgressDialog Progress(Caption, "images saved", static_cast<int>(Total));
    // Writing a file takes less than rendering it: a writer for every other CPU keeps up.
    const unsigned Cpus = vfw::decode::usableCpus();
    const unsigned Threads = std::clamp(Cpus / 2, 1u, 4u);
    BitmapWriters Writers(Threads, Threads);

    FrameRangeOutcome Outcome;
    const auto stopped = [&] {
        return Progress.Cancelled() || Writers.Failure();
    };
    for (std::int32_t Frame = From; Frame <= To; ++Frame) {
        Progress.ProcessMessages();
        if (stopped())
            break;
        FrameRenderer::Rendered Rendered = Renderer.Render(FileInfo, Frame, Writers.TakeWritten());
        if (!Rendered.Problem.empty()) {
            Outcome.FrameProblem = Rendered.Problem;
            break;
        }
        WriteJob Job{std::move(Rendered.Bitmap), FrameFileName(Chosen, Frame, To), Frame};
        while (!Writers.TryPush(Job) && !stopped()) {
            Progress.SetProgress(Writers.Written());
            Progress.WaitMessage(100ms);
        }
        Progress.SetProgress(Writers.Written());
    }
    if (stopped())
        Writers.DropWaiting();
    while (!Writers.Idle()) {
        if (Progress.Cancelled())
            Writers.DropWaiting();
        Progress.SetProgress(Writers.Written());
        Progress.WaitMessage(100ms);
    }
    Progress.SetProgress(Writers.Written());

    Outcome.Saved = Writers.Written();
    Outcome.Cancelled = Progress.Cancelled();
    if (const auto Failure = Writers.Failure())
        Outcome.WriteProblem = *Failure + ".\n" + savedText(Outcome.Saved, Total);
    if (!Outcome.FrameProblem.empty())
        Outcome.FrameProblem += "\n" + savedText(Outcome.Saved, Total);
    return Outcome;
}
