// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/Device.h"

#include <utility>

namespace mci {

namespace {
// Pictures decoded ahead of the one due next.
constexpr std::size_t aheadLimit = 3;
// How long the device keeps picture memory for the next play once nothing plays.
constexpr std::chrono::seconds spareMemoryIdle{2};
// How long a stop with wait waits for the range to end: the worker ends it within a few
// milliseconds whatever it is doing, and past this the caller (the user-interface thread) goes
// on; nothing of that range is shown after the stop.
constexpr std::chrono::milliseconds stopWait{100};
} // namespace

Device::Device(MCIDEVICEID id, std::unique_ptr<Movie> movie, std::unique_ptr<Presenter> presenter,
               std::unique_ptr<AudioOutput> audio, Notify notify)
    : m_id(id)
    , m_movie(std::move(movie))
    , m_presenter(std::move(presenter))
    , m_audio(std::move(audio))
    , m_notify(std::move(notify))
    , m_worker([this](std::stop_token stop) { run(stop); }) {}

Device::~Device() {
    {
        const std::lock_guard lock(m_mutex);
        answerPending(MCI_NOTIFY_ABORTED);
        interrupt();
    }
    m_worker.request_stop();
    m_worker.join();
}

MCIERROR Device::play(std::optional<DWORD> from, std::optional<DWORD> to, HWND notifyWindow,
                      bool wait) {
    // A movie of no frames has no position to play from.
    if (length() <= 0)
        return MCIERR_OUTOFRANGE;
    const auto last = static_cast<DWORD>(length() - 1);
    const DWORD first = from.value_or(static_cast<DWORD>(position()));
    const DWORD end = to.value_or(last);
    if (first > last || end > last)
        return MCIERR_OUTOFRANGE;
    const std::optional<Range> range =
        m_movie->range(static_cast<LONG>(first), static_cast<LONG>(std::max(first, end)));
    if (!range)
        return MCIERR_OUTOFRANGE;
    std::unique_lock lock(m_mutex);
    answerPending(MCI_NOTIFY_SUPERSEDED);
    const std::uint64_t serial = interrupt();
    m_next = Request{*range, serial};
    if (notifyWindow != HWND_NONE)
        m_pending = PendingNotify{notifyWindow, serial};
    m_playing = true;
    m_wake.notify_all();
    if (wait)
        waitUntilDone(lock, serial);
    return MMSYSERR_NOERROR;
}

void Device::stop(bool wait) {
    std::unique_lock lock(m_mutex);
    answerPending(MCI_NOTIFY_ABORTED);
    interrupt();
    if (wait)
        m_done.wait_for(lock, stopWait, [&] { return !m_next && m_running == 0; });
}

Device::Timing Device::timing() {
    const std::lock_guard lock(m_mutex);
    return m_timing;
}

void Device::answerPending(WPARAM code) {
    if (!m_pending)
        return;
    m_notify(m_pending->window, code, m_id);
    m_pending.reset();
}

std::uint64_t Device::interrupt() {
    m_next.reset();
    m_cancel.request_stop();
    // What still winds down is no longer playing.
    m_playing = false;
    ++m_serial;
    m_wake.notify_all();
    m_done.notify_all();
    return m_serial;
}

void Device::waitUntilDone(std::unique_lock<std::mutex>& lock, std::uint64_t serial) {
    m_done.wait(lock, [&] {
        const bool queued = m_next && (serial == 0 || m_next->serial == serial);
        const bool running = m_running != 0 && (serial == 0 || m_running == serial);
        return !queued && !running;
    });
}

void Device::run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    const auto ready = [&] {
        return m_next.has_value();
    };
    while (!stop.stop_requested()) {
        // Idle a while: the memory kept for the next pictures goes. A loop's next pass, or a play
        // straight after another, still finds it.
        if (!m_wake.wait_for(lock, stop, spareMemoryIdle, ready)) {
            m_movie->releaseSpareMemory();
            if (!m_wake.wait(lock, stop, ready))
                break;
        }
        const Request request = *std::exchange(m_next, std::nullopt);
        m_running = request.serial;
        m_cancel = std::stop_source();
        const std::stop_token cancel = m_cancel.get_token();
        lock.unlock();
        Outcome outcome = Outcome::failed;
        try {
            outcome = playRange(stop, cancel, request);
        } catch (...) {
            // Out of memory or a fault of the movie's: the request ends, the device goes on.
            m_audio->stop();
        }
        lock.lock();
        // A request cut short was answered by whatever cut it.
        if (outcome != Outcome::cut && m_pending && m_pending->serial == request.serial)
            answerPending(outcome == Outcome::played ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE);
        m_running = 0;
        if (!m_next)
            m_playing = false;
        m_done.notify_all();
    }
    m_running = 0;
    m_done.notify_all();
}

Device::Outcome Device::playRange(std::stop_token stop, std::stop_token cancel,
                                  const Request& request) {
    const Range& range = request.range;
    const LONG from = range.from();
    const LONG to = range.to();

    // The pictures decoded ahead, under m_mutex.
    std::deque<SharedPicture> ahead;
    bool decoded = false;
    bool decodingFailed = false;
    std::atomic<bool> clockRunning{false};

    std::jthread decoder([&](std::stop_token decoding) {
        const auto push = [&](SharedPicture picture) {
            std::unique_lock lock(m_mutex);
            if (!m_space.wait(lock, decoding, [&] { return ahead.size() < aheadLimit; }))
                return false;
            ahead.push_back(std::move(picture));
            m_wake.notify_all();
            return true;
        };
        try {
            LONG frame = from;
            if (SharedPicture primed = std::exchange(m_primed, nullptr);
                primed && primed->frame() == from) {
                push(std::move(primed));
                ++frame;
            }
            for (; frame <= to && !decoding.stop_requested(); ++frame) {
                // A frame whose successor is already due is not worth decoding into a picture.
                if (frame != from && frame != to && clockRunning &&
                    m_audio->position() >= range.offset(frame + 1)) {
                    ++m_skipped;
                    continue;
                }
                if (SharedPicture picture = m_movie->picture(frame);
                    picture && !push(std::move(picture)))
                    return;
            }
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            decodingFailed = true;
        }
        {
            const std::lock_guard lock(m_mutex);
            decoded = true;
            m_wake.notify_all();
        }
        // A loop asks for the same range again as soon as this one has ended: its first picture
        // is made ready while the last ones play, when that costs one frame's decoding.
        try {
            if (!decoding.stop_requested() && !decodingFailed && m_movie->isKeyFrame(from))
                m_primed = m_movie->picture(from);
        } catch (...) {
            m_primed = nullptr;
        }
    });

    std::unique_ptr<AudioSource> sound = m_movie->sound(range);
    std::unique_lock lock(m_mutex);
    const auto interrupted = [&] {
        return m_serial != request.serial || stop.stop_requested() || cancel.stop_requested();
    };
    // Waits until the clock reaches `time`; false when interrupted first.
    const auto waitFor = [&](Micros time) {
        for (Micros now = m_audio->position(); now < time; now = m_audio->position())
            if (m_wake.wait_for(lock, stop, time - now, interrupted))
                return false;
        return true;
    };
    const auto next = [&] {
        return m_wake.wait(lock, stop, [&] {
            return interrupted() || !ahead.empty() || decoded;
        }) && !interrupted();
    };
    const auto finish = [&](Outcome outcome) {
        if (outcome == Outcome::played && decodingFailed)
            outcome = Outcome::failed;
        lock.unlock();
        m_presenter->rest();
        decoder.request_stop();
        decoder.join();
        if (outcome == Outcome::played)
            m_audio->finish(cancel);
        else
            m_audio->stop();
        return outcome;
    };

    // The clock starts with the first picture, so that seeking to it costs no later frame.
    if (!next())
        return finish(Outcome::cut);
    lock.unlock();
    m_audio->start(std::move(sound), cancel);
    clockRunning = true;
    lock.lock();
    while (!interrupted()) {
        if (ahead.empty() && !next())
            return finish(Outcome::cut);
        if (ahead.empty())
            break;
        SharedPicture picture = std::move(ahead.front());
        ahead.pop_front();
        m_space.notify_all();
        const LONG frame = picture->frame();
        if (frame != to && m_audio->position() >= range.offset(frame + 1)) {
            ++m_skipped;
            continue;
        }
        if (!waitFor(range.offset(frame)))
            return finish(Outcome::cut);
        const std::int64_t late = (m_audio->position() - range.offset(frame)).count();
        ++m_timing.presented;
        m_timing.totalLate += Micros(late);
        m_timing.worstLate = std::max(m_timing.worstLate, Micros(late));
        // Under the lock: once a stop has cut the range short, nothing more of it is shown.
        m_skipped += static_cast<DWORD>(m_presenter->present(std::move(picture)));
        m_position = frame;
    }
    if (interrupted())
        return finish(Outcome::cut);
    // The last frame stays on screen for its whole duration, and the sound plays to its end.
    return finish(waitFor(range.offset(to + 1)) ? Outcome::played : Outcome::cut);
}

} // namespace mci
