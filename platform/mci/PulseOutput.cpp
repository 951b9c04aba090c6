// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/PulseOutput.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <stop_token>
#include <utility>

namespace mci {

namespace {

using Clock = std::chrono::steady_clock;

// A context, whose memory pool libpulse makes at once: 64 MiB of shared memory, which a file-size
// limit below that refuses with SIGXFSZ, and that signal ends a process that does not ignore it.
// It is held back on this thread while the pool is made and taken if it came; libpulse then
// falls back to a pool of private memory, and the sound plays as before.
pa_context* newContext(pa_mainloop_api* api) {
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &fileSize, &previous);
    pa_context* context = pa_context_new(api, "Stillpick");
    const timespec none{};
    while (sigtimedwait(&fileSize, nullptr, &none) == SIGXFSZ) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return context;
}

// Holds the main loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(loop) {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

class PulseOutput final : public AudioOutput {
public:
    // Takes `loop`, running.
    explicit PulseOutput(pa_threaded_mainloop* loop)
        : m_loop(loop) {}

    ~PulseOutput() override {
        {
            const LoopLock lock(m_loop);
            dropStream();
            dropContext();
        }
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    // Lock held. Connects to the server, when the connection there was has failed or ended (the
    // server went away, or never answered): one try, waiting at most `connectWait`. A try that
    // failed is not made again for `retryAfter`, so that plays stay quick while no server runs.
    bool connect() {
        if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
            return true;
        if (m_failedAt && Clock::now() - *m_failedAt < retryAfter)
            return false;
        dropStream();
        dropContext();
        m_context = newContext(pa_threaded_mainloop_get_api(m_loop));
        if (m_context) {
            pa_context_set_state_callback(m_context, &PulseOutput::signalContext, m_loop);
            if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
                waitForContext();
            if (pa_context_get_state(m_context) == PA_CONTEXT_READY) {
                m_failedAt.reset();
                return true;
            }
            dropContext();
        }
        m_failedAt = Clock::now();
        return false;
    }

    void start(std::unique_ptr<AudioSource> source, std::stop_token cancel) override {
        const std::stop_callback wake(cancel, [this] { signalUnderLock(); });
        const LoopLock lock(m_loop);
        m_cancel = cancel;
        cancelIdle();
        const std::optional<std::uint64_t> endBefore = std::exchange(m_rangeEnd, std::nullopt);
        // A try to connect may take a while: the range's clock starts after it.
        const bool connected = source && connect();
        restartClock();
        if (!connected)
            return dropStream();
        const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE,
                                          static_cast<std::uint32_t>(source->rate()),
                                          static_cast<std::uint8_t>(source->channels())};
        if (!pa_sample_spec_valid(&sampleFormat))
            return dropStream();
        // A stream still running from the range before (a loop) goes on: its sink need not start
        // again. The new sound follows that range's where the server has not taken the silence
        // after it yet; otherwise what the stream has queued plays out, and the new sound is
        // heard from the write index on.
        if (m_stream && pa_sample_spec_equal(&sampleFormat, &m_sampleFormat) &&
            pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            m_source = std::move(source);
            if (!startAtWriteIndex(endBefore))
                dropStream();
            return;
        }
        dropStream();
        m_sampleFormat = sampleFormat;
        // The channels in the order of WAVE_FORMAT_EXTENSIBLE's speakers, as FFmpeg has them.
        pa_channel_map channelMap;
        pa_channel_map_init_extend(&channelMap, sampleFormat.channels, PA_CHANNEL_MAP_WAVEEX);
        m_stream = pa_stream_new(m_context, "Movie", &sampleFormat, &channelMap);
        if (!m_stream)
            return;
        m_source = std::move(source);
        pa_stream_set_state_callback(m_stream, &PulseOutput::signal, m_loop);
        pa_stream_set_write_callback(m_stream, &PulseOutput::write, this);
        // A short buffer, so that the sound follows a stop or a new range closely.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(bufferTime, &sampleFormat));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
            return dropStream();
        const auto settled = [&] {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        };
        if (!waitUntil(settled, connectWait) || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return dropStream();
        restartClock();
    }

    Micros position() const override {
        const LoopLock lock(m_loop);
        const Clock::time_point now = Clock::now();
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            pa_usec_t played = 0;
            if (pa_stream_get_time(m_stream, &played) == 0) {
                // Negative until the range's first sound is heard.
                m_last = Micros(static_cast<std::int64_t>(played)) - m_base;
                m_lastAt = now;
            }
            return m_last;
        }
        // No sound, or the server went away: the steady clock goes on from where the sound was.
        return m_last + std::chrono::duration_cast<Micros>(now - m_lastAt);
    }

    void stop() override {
        const LoopLock lock(m_loop);
        m_cancel = {};
        m_source.reset();
        m_rangeEnd.reset();
        // A server that does not answer at once loses the stream: the next range makes another.
        if (m_stream && !wait(pa_stream_flush(m_stream, &PulseOutput::done, m_loop), answerWait))
            dropStream();
        keepForLoop();
    }

    void finish(std::stop_token cancel) override {
        const std::stop_callback wake(cancel, [this] { signalUnderLock(); });
        const LoopLock lock(m_loop);
        m_cancel = cancel;
        // The clock may run a little ahead of the sound under load: the range's last samples are
        // written before the source goes (they play out before the next range's), and then the
        // movie's audio stream is the worker's again. A server that stops asking for sound
        // (stopped, or gone) is not waited for.
        const auto written = [&] {
            return !m_source || m_source->exhausted() || !m_stream ||
                   !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
        };
        for (std::uint64_t writes = m_writes; !written();) {
            if (!waitUntil([&] { return written() || m_writes != writes; }, answerWait) &&
                m_writes == writes) {
                dropStream();
                break;
            }
            writes = m_writes;
        }
        m_cancel = {};
        m_source.reset();
        keepForLoop();
    }

    Micros followOn() const override { return followOnTime; }

private:
    static constexpr pa_usec_t bufferTime = 50'000;
    // Less than the buffer holds, more than a loop takes to set up its next pass.
    static constexpr Micros followOnTime{35'000};
    // How far ahead of what the server last said it had taken a range's sound is written over
    // what is queued, for the time its answer and the write take.
    static constexpr pa_usec_t overwriteMargin = 5'000;
    // How long a stream with nothing to play is kept for the next range.
    static constexpr pa_usec_t keepIdle = 3'000'000;
    // How long a try to connect may hold up a play, and how soon a failed one is made again.
    static constexpr pa_usec_t connectWait = 1'000'000;
    static constexpr std::chrono::seconds retryAfter{3};
    // How long an answer of a running server may take before it counts as gone.
    static constexpr pa_usec_t answerWait = 500'000;

    // Lock held. Waits until the context is ready or has failed, at most `connectWait` (a server
    // that takes the connection and does not answer would otherwise hold it for half a minute).
    void waitForContext() {
        waitUntil(
            [&] {
                const pa_context_state_t state = pa_context_get_state(m_context);
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            },
            connectWait);
    }

    // Lock held.
    void dropContext() {
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    // Lock held.
    void restartClock() {
        m_base = Micros(0);
        m_last = Micros(0);
        m_lastAt = Clock::now();
    }

    // Lock held. The clock's zero becomes where the new range's sound goes: `endBefore`, where
    // the range before ended, when the server has not taken what follows it yet (the new sound
    // is then written over that at once), otherwise the write index. False when the server does
    // not tell its indexes at once.
    bool startAtWriteIndex(std::optional<std::uint64_t> endBefore) {
        if (!wait(pa_stream_update_timing_info(m_stream, &PulseOutput::done, m_loop), answerWait))
            return false;
        const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
        if (!timing || timing->write_index_corrupt)
            return true;
        std::uint64_t start =
            static_cast<std::uint64_t>(std::max<std::int64_t>(timing->write_index, 0));
        if (endBefore && *endBefore < m_written && !timing->read_index_corrupt) {
            const std::uint64_t taken =
                static_cast<std::uint64_t>(std::max<std::int64_t>(timing->read_index, 0)) +
                pa_usec_to_bytes(overwriteMargin + pa_timeval_age(&timing->timestamp),
                                 &m_sampleFormat);
            if (taken <= *endBefore && overwrite(*endBefore))
                start = *endBefore;
        }
        m_base = Micros(static_cast<std::int64_t>(pa_bytes_to_usec(start, &m_sampleFormat)));
        return true;
    }

    // Lock held. Writes the new range's sound from `at` (behind the write index) to the write
    // index, over the silence queued there.
    bool overwrite(std::uint64_t at) {
        auto bytes = static_cast<std::size_t>(m_written - at);
        void* data = nullptr;
        if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data)
            return false;
        const std::size_t frame = pa_frame_size(&m_sampleFormat);
        bytes -= bytes % frame;
        fill(std::span(static_cast<float*>(data), bytes / sizeof(float)), at);
        if (pa_stream_write(m_stream, data, bytes, nullptr, static_cast<std::int64_t>(at),
                            PA_SEEK_ABSOLUTE) < 0)
            return false;
        m_written = at + bytes;
        return true;
    }

    // Lock held. Fills `samples`, which go into the stream at `at`, with the range's sound and
    // silence after it, and notes where in the stream that sound ends.
    void fill(std::span<float> samples, std::uint64_t at) {
        std::size_t got = 0;
        try {
            if (m_source) {
                got = m_source->read(samples);
                if (m_source->exhausted() && !m_rangeEnd)
                    m_rangeEnd = at + got * sizeof(float);
            }
        } catch (...) {
            // Out of memory while decoding: the rest of the range is silent.
            m_source.reset();
        }
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(got), samples.end(), 0.0f);
    }

    // Lock held. Waits for `operation` to complete, at most `timeout` or until the range is
    // cancelled; false when it did not complete.
    bool wait(pa_operation* operation, pa_usec_t timeout) {
        if (!operation)
            return false;
        const bool done = waitUntil(
            [&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeout);
        if (!done)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return done;
    }

    // Lock held. Waits until `done` holds, at most `timeout`, and not past the cancelling of the
    // range; returns `done()`. Every event of the server's thread wakes the wait, and a timer of
    // its own the end of it.
    template <class Done>
    bool waitUntil(Done done, pa_usec_t timeout) {
        if (done())
            return true;
        if (!m_context)
            return false;
        struct Timer {
            pa_threaded_mainloop* loop;
            bool expired = false;
        } timer{m_loop};
        pa_time_event* event = pa_context_rttime_new(
            m_context, pa_rtclock_now() + timeout,
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
                auto& t = *static_cast<Timer*>(data);
                t.expired = true;
                pa_threaded_mainloop_signal(t.loop, 0);
            },
            &timer);
        if (!event)
            return false;
        while (!done() && !timer.expired && !m_cancel.stop_requested())
            pa_threaded_mainloop_wait(m_loop);
        pa_threaded_mainloop_get_api(m_loop)->time_free(event);
        return done();
    }

    // Wakes a wait of the worker's; from a thread that does not hold the lock.
    void signalUnderLock() {
        const LoopLock lock(m_loop);
        pa_threaded_mainloop_signal(m_loop, 0);
    }

    // Lock held. The stream plays silence for a while, then goes.
    void keepForLoop() {
        cancelIdle();
        if (m_stream && m_context)
            m_idle = pa_context_rttime_new(m_context, pa_rtclock_now() + keepIdle,
                                           &PulseOutput::idleOver, this);
    }

    // Lock held.
    void cancelIdle() {
        if (m_idle)
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_idle);
        m_idle = nullptr;
    }

    // Lock held. The clock goes on steadily from where the stream was.
    void dropStream() {
        cancelIdle();
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
            m_lastAt = Clock::now();
        }
        m_source.reset();
        m_written = 0;
        m_rangeEnd.reset();
    }

    static void signal(pa_stream*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void signalContext(pa_context*, void* loop) { signal(nullptr, loop); }
    static void done(pa_stream*, int, void* loop) { signal(nullptr, loop); }
    static void idleOver(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                         void* self) {
        auto& output = *static_cast<PulseOutput*>(self);
        // A time event that has fired stays allocated until it is freed.
        api->time_free(event);
        output.m_idle = nullptr;
        output.dropStream();
    }

    // The server's thread, lock held: fills what the server asks for; after the range's sound,
    // and between ranges, silence, so that the clock runs on.
    static void write(pa_stream* stream, std::size_t bytes, void* self) {
        auto& output = *static_cast<PulseOutput*>(self);
        void* data = nullptr;
        if (pa_stream_begin_write(stream, &data, &bytes) < 0 || !data)
            return;
        const std::size_t frame = pa_frame_size(&output.m_sampleFormat);
        bytes -= bytes % frame;
        output.fill(std::span(static_cast<float*>(data), bytes / sizeof(float)), output.m_written);
        if (pa_stream_write(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            output.m_written += bytes;
        ++output.m_writes;
        pa_threaded_mainloop_signal(output.m_loop, 0);
    }

    pa_threaded_mainloop* m_loop;
    pa_context* m_context = nullptr;             // null while no server answers
    std::optional<Clock::time_point> m_failedAt; // the last try to connect, when it failed
    std::stop_token m_cancel;                    // of the range being started or finished
    std::uint64_t m_writes = 0;                  // what the server asked for, counted
    pa_stream* m_stream = nullptr;
    std::uint64_t m_written = 0;             // bytes written to the stream: its write index
    std::optional<std::uint64_t> m_rangeEnd; // where the last range's sound ends in the stream
    pa_sample_spec m_sampleFormat{};
    pa_time_event* m_idle = nullptr;
    std::unique_ptr<AudioSource> m_source;
    Micros m_base{0}; // the stream's time at which the range's sound starts
    mutable Micros m_last{0};
    mutable Clock::time_point m_lastAt = Clock::now();
};

} // namespace

std::unique_ptr<AudioOutput> connectPulseOutput() {
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return nullptr;
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        return nullptr;
    }
    auto output = std::make_unique<PulseOutput>(loop);
    const LoopLock lock(loop);
    output->connect();
    return output;
}

} // namespace mci
