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
    , m_decoder([this](std::stop_token stop) { decode(stop); })
    , m_worker([this](std::stop_token stop) { run(stop); }) {}

Device::~Device() {
    {
        const std::lock_guard lock(m_mutex);
        answerPending(MCI_NOTIFY_ABORTED);
        interrupt();
    }
    m_worker.request_stop();
    m_worker.join();
    m_decoder.request_stop();
    m_decoder.join();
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
        if (!m_wake.wait(lock, stop, ready))
            break;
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
        endDecoding();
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

void Device::endDecoding() {
    m_decoding.cancel.request_stop();
    m_decoding = Decoding();
    m_space.notify_all();
}

void Device::decode(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    std::uint64_t taken = 0;
    const auto asked = [&] {
        return m_decoding.serial != 0 && m_decoding.serial != taken;
    };
    while (!stop.stop_requested()) {
        // The range decoded last plays on until the worker lets it go. Idle a while after that:
        // the memory kept for the next pictures goes. A loop's next pass, or a play straight
        // after another, still finds it.
        if (!m_space.wait(lock, stop, [&] { return m_decoding.serial != taken; }))
            break;
        if (!m_space.wait_for(lock, stop, spareMemoryIdle, asked)) {
            if (stop.stop_requested())
                break;
            lock.unlock();
            m_movie->releaseSpareMemory();
            lock.lock();
            if (!m_space.wait(lock, stop, asked))
                break;
        }
        taken = m_decoding.serial;
        const Range range = *m_decoding.range;
        std::stop_source cancel = m_decoding.cancel;
        lock.unlock();
        {
            // The device's end cuts the decoding short as the end of its play does.
            const std::stop_callback ending(stop, [cancel]() mutable { cancel.request_stop(); });
            decodeRange(cancel.get_token(), taken, range);
        }
        lock.lock();
    }
}

void Device::decodeRange(std::stop_token stop, std::uint64_t serial, const Range& range) {
    const LONG from = range.from();
    const LONG to = range.to();
    // Lock held.
    const auto current = [&] {
        return m_decoding.serial == serial && !stop.stop_requested();
    };
    const auto room = [&] {
        return !current() || m_decoding.ahead.size() < aheadLimit;
    };
    // A From that is no key frame takes a run of the decoder from the key frame before it: the
    // movie's second reader makes it ready for the next play while this one plays, whenever the
    // queue is full, giving way as soon as the worker takes a picture.
    const bool prepareAhead = !m_movie->isKeyFrame(from);
    bool prepared = false;
    const auto prepareNext = [&](std::stop_source until) {
        const std::stop_callback ending(stop, [until]() mutable { until.request_stop(); });
        m_aheadFrame = from;
        try {
            if (std::optional<SharedPicture> made =
                    m_movie->pictureAhead(from, until.get_token())) {
                m_primed = std::move(*made);
                prepared = true;
            }
        } catch (...) {
            // Out of memory: the next play decodes its first picture itself.
            m_aheadFrame = -1;
            prepared = true;
        }
    };
    const auto push = [&](SharedPicture picture) {
        std::unique_lock lock(m_mutex);
        while (prepareAhead && !prepared && current() && !room()) {
            const std::stop_source roomMade;
            m_decoding.roomMade = roomMade;
            lock.unlock();
            prepareNext(roomMade);
            lock.lock();
        }
        if (!m_space.wait(lock, stop, room) || !current())
            return false;
        m_decoding.ahead.push_back(std::move(picture));
        m_wake.notify_all();
        return true;
    };
    bool failed = false;
    try {
        LONG frame = from;
        SharedPicture first = std::exchange(m_primed, nullptr);
        if (first && first->frame() != from)
            first = nullptr;
        if (prepareAhead && m_aheadFrame == from) {
            // The second reader's run stopped short of the frame: it goes on from there.
            if (!first) {
                std::optional<SharedPicture> made = m_movie->pictureAhead(from, stop);
                if (!made)
                    return;
                first = std::move(*made);
            }
            // Its run goes on to the pictures after, and the other reader prepares the next play.
            m_movie->takeAhead();
            m_aheadFrame = -1;
        }
        if (first) {
            if (!push(std::move(first)))
                return;
            ++frame;
        }
        for (; frame <= to; ++frame) {
            bool clockRunning = false;
            {
                const std::lock_guard lock(m_mutex);
                if (!current())
                    return;
                clockRunning = m_decoding.clockRunning;
            }
            // A frame whose successor is already due is not worth decoding into a picture.
            if (frame != from && frame != to && clockRunning &&
                m_audio->position() >= range.offset(frame + 1)) {
                ++m_skipped;
                continue;
            }
            std::optional<SharedPicture> picture = m_movie->picture(frame, stop);
            if (!picture)
                return;
            if (*picture && !push(std::move(*picture)))
                return;
        }
    } catch (...) {
        failed = true;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!current())
            return;
        m_decoding.decoded = true;
        m_decoding.failed = failed;
        m_wake.notify_all();
    }
    if (failed)
        return;
    // A loop asks for the same range again as soon as this one has ended: its first picture is
    // made ready while the last ones play (on the second reader until this play ends, after which
    // the next play goes on with it), or after them when that costs one frame's decoding.
    if (prepareAhead) {
        if (!prepared)
            prepareNext(std::stop_source());
        return;
    }
    try {
        m_primed = m_movie->picture(from, stop).value_or(nullptr);
    } catch (...) {
        m_primed = nullptr;
    }
}

Device::Outcome Device::playRange(std::stop_token stop, std::stop_token cancel,
                                  const Request& request) {
    const Range& range = request.range;
    const LONG to = range.to();
    {
        const std::lock_guard lock(m_mutex);
        endDecoding();
        m_decoding.serial = request.serial;
        m_decoding.range = range;
        m_space.notify_all();
    }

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
    std::deque<SharedPicture>& ahead = m_decoding.ahead;
    const auto next = [&] {
        return m_wake.wait(lock, stop, [&] {
            return interrupted() || !ahead.empty() || m_decoding.decoded;
        }) && !interrupted();
    };
    const auto finish = [&](Outcome outcome) {
        if (outcome == Outcome::played && m_decoding.failed)
            outcome = Outcome::failed;
        endDecoding();
        lock.unlock();
        m_presenter->rest();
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
    lock.lock();
    m_decoding.clockRunning = true;
    while (!interrupted()) {
        if (ahead.empty() && !next())
            return finish(Outcome::cut);
        if (ahead.empty())
            break;
        SharedPicture picture = std::move(ahead.front());
        ahead.pop_front();
        m_decoding.roomMade.request_stop();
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
    // The last frame stays on screen for its whole duration, and the sound plays to its end: the
    // play ends as the output's last stretch of it begins, so that a loop's next pass follows
    // without a gap.
    const Micros end = range.offset(to + 1);
    return finish(waitFor(std::max(end - m_audio->followOn(), range.offset(to))) ? Outcome::played
                                                                                 : Outcome::cut);
}

} // namespace mci
