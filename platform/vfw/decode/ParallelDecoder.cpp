// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/ParallelDecoder.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace vfw::decode {

// Runs decoders side by side, each on its own thread, while the caller sees a single decoder.
// `send` gives chunks to the workers in turn, first collecting what that worker's previous chunk
// produced, so results come out a full round late but in sending order. `busy`, guarded by the
// worker's mutex, hands the job fields back and forth between the two threads. `drain` and `reset`
// wait for each worker before touching its decoder.
struct ParallelDecoder::Worker {
    explicit Worker(std::unique_ptr<Decoder> d)
        : decoder(std::move(d))
        , thread([this](std::stop_token stop) { run(stop); }) {}

    void run(std::stop_token stop) {
        std::unique_lock lock(mutex);
        for (;;) {
            // The wait gives false only when a stop is requested and no job is pending, so a chunk
            // already posted is still decoded before the thread ends.
            if (!changed.wait(lock, stop, [&] { return busy; }))
                return; // stopped
            lock.unlock();
            std::exception_ptr failed;
            try {
                decoder->send(pos, chunk, format, pictures);
            } catch (...) {
                // An exception leaving the thread's function would end the process; it is kept for
                // `collect` to rethrow on the reader's thread.
                failed = std::current_exception();
            }
            lock.lock();
            failure = failed;
            busy = false;
            changed.notify_all();
        }
    }

    // The job's fields belong to the worker while `busy`, to the reader's thread otherwise.
    std::unique_ptr<Decoder> decoder;
    std::mutex mutex;
    std::condition_variable_any changed;
    bool busy = false;
    LONG pos = 0;
    std::vector<std::uint8_t> chunk;
    std::vector<std::uint8_t> format;
    std::vector<DecodedPicture> pictures;
    std::exception_ptr failure;
    std::jthread thread; // last: stopped and joined before the rest goes
};

ParallelDecoder::ParallelDecoder(std::vector<std::unique_ptr<Decoder>> decoders) {
    m_workers.reserve(decoders.size());
    for (auto& d : decoders)
        m_workers.push_back(std::make_unique<Worker>(std::move(d)));
}

ParallelDecoder::~ParallelDecoder() = default;

Bitstream ParallelDecoder::bitstream() const {
    return m_workers.front()->decoder->bitstream();
}

bool ParallelDecoder::reorders() const {
    return m_workers.front()->decoder->reorders();
}

void ParallelDecoder::collect(Worker& worker, std::vector<DecodedPicture>& out) {
    std::unique_lock lock(worker.mutex);
    worker.changed.wait(lock, [&] { return !worker.busy; });
    for (auto& picture : worker.pictures)
        out.push_back(std::move(picture));
    worker.pictures.clear();
    // Thrown only after the pictures are handed over, and cleared so that one failure is reported
    // once.
    if (auto failed = std::exchange(worker.failure, nullptr))
        std::rethrow_exception(failed);
}

void ParallelDecoder::reset() {
    std::vector<DecodedPicture> dropped;
    for (auto& worker : m_workers) {
        collect(*worker, dropped);
        worker->decoder->reset();
    }
    m_next = 0;
}

// With three workers, the fourth chunk returns to the first worker, so an exception here belongs
// to the first chunk, not the one passed in.
bool ParallelDecoder::send(LONG pos, std::span<const std::uint8_t> chunk,
                           std::span<const std::uint8_t> format, std::vector<DecodedPicture>& out) {
    Worker& worker = *m_workers[m_next];
    collect(worker, out);
    {
        const std::lock_guard lock(worker.mutex);
        worker.pos = pos;
        // Copied because the worker reads it after this call has returned.
        worker.chunk.assign(chunk.begin(), chunk.end());
        worker.format.assign(format.begin(), format.end());
        worker.busy = true;
    }
    worker.changed.notify_all();
    m_next = (m_next + 1) % m_workers.size();
    return true;
}

bool ParallelDecoder::drain(std::vector<DecodedPicture>& out) {
    // Each worker's picture is its chunk's own: there is nothing held back beyond the last ones.
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        // Oldest job first: with three workers and `m_next` at 1, the order is 1, 2, 0.
        Worker& worker = *m_workers[(m_next + i) % m_workers.size()];
        collect(worker, out);
        while (worker.decoder->drain(out)) {
        }
    }
    return false;
}

} // namespace vfw::decode
