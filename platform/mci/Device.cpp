#include "platform/mci/Device.h"

#include <utility>

namespace mci {

namespace {
// Pictures decoded ahead of the one due next.
constexpr std::size_t aheadLimit = 3;
// How long the device keeps picture memory for the next play once nothing plays.
constexpr std::chrono::seconds spareMemoryIdle{2};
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
    Command command{true, static_cast<LONG>(first), static_cast<LONG>(std::max(first, end)), 0};
    std::unique_lock lock(m_mutex);
    answerPending(MCI_NOTIFY_SUPERSEDED);
    command.serial = m_serial + 1;
    if (notifyWindow != HWND_NONE)
        m_pending = PendingNotify{notifyWindow, command.serial};
    enqueue(command, lock, wait);
    return MMSYSERR_NOERROR;
}

void Device::stop(bool wait) {
    std::unique_lock lock(m_mutex);
    answerPending(MCI_NOTIFY_ABORTED);
    enqueue(Command{}, lock, wait);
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

void Device::enqueue(Command command, std::unique_lock<std::mutex>& lock, bool wait) {
    command.serial = ++m_serial;
    m_commands.push_back(command);
    m_playing = m_playing || command.play;
    m_wake.notify_all();
    if (wait)
        m_done.wait(lock, [&] { return m_finished >= command.serial; });
}

bool Device::waitForCommand(std::stop_token stop, std::unique_lock<std::mutex>& lock) {
    const auto ready = [&] {
        return !m_commands.empty();
    };
    if (m_wake.wait_for(lock, stop, spareMemoryIdle, ready))
        return true;
    // Idle a while: the memory kept for the next pictures goes. A loop's next pass, or a play
    // straight after another, still finds it.
    m_movie->releaseSpareMemory();
    return m_wake.wait(lock, stop, ready);
}

void Device::run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (waitForCommand(stop, lock)) {
        const Command command = m_commands.front();
        m_commands.pop_front();
        if (command.play) {
            lock.unlock();
            const bool ended = playRange(stop, command);
            lock.lock();
            if (ended && m_pending && m_pending->serial == command.serial)
                answerPending(MCI_NOTIFY_SUCCESSFUL);
        }
        m_finished = command.serial;
        if (m_commands.empty())
            m_playing = false;
        m_done.notify_all();
    }
    // Closing: whoever still waits for a command is let go.
    m_finished = m_serial;
    m_done.notify_all();
}

bool Device::playRange(std::stop_token stop, const Command& command) {
    const LONG from = command.from;
    const LONG to = command.to;
    const std::int64_t origin = m_movie->frameTime(from);
    const auto startOf = [&](LONG frame) {
        return Micros(m_movie->frameTime(frame) - origin);
    };

    // The pictures decoded ahead, under m_mutex.
    std::deque<SharedPicture> ahead;
    bool decoded = false;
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
        LONG frame = from;
        if (SharedPicture primed = std::exchange(m_primed, nullptr);
            primed && primed->frame() == from) {
            push(std::move(primed));
            ++frame;
        }
        for (; frame <= to && !decoding.stop_requested(); ++frame) {
            // A frame whose successor is already due is not worth decoding into a picture.
            if (frame != from && frame != to && clockRunning &&
                m_audio->position() >= startOf(frame + 1)) {
                ++m_skipped;
                continue;
            }
            if (SharedPicture picture = m_movie->picture(frame);
                picture && !push(std::move(picture)))
                return;
        }
        {
            const std::lock_guard lock(m_mutex);
            decoded = true;
            m_wake.notify_all();
        }
        // A loop asks for the same range again as soon as this one has ended: its first picture
        // is made ready while the last ones play, when that costs one frame's decoding.
        if (!decoding.stop_requested() && m_movie->isKeyFrame(from))
            m_primed = m_movie->picture(from);
    });

    std::unique_ptr<AudioSource> sound = m_movie->sound(from, to);
    std::unique_lock lock(m_mutex);
    const auto interrupted = [&] {
        return !m_commands.empty() || stop.stop_requested();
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
    const auto finish = [&](bool ended) {
        lock.unlock();
        decoder.request_stop();
        decoder.join();
        if (ended)
            m_audio->finish();
        else
            m_audio->stop();
        return ended;
    };

    // The clock starts with the first picture, so that seeking to it costs no later frame.
    if (!next())
        return finish(false);
    lock.unlock();
    m_audio->start(std::move(sound));
    clockRunning = true;
    lock.lock();
    while (!interrupted()) {
        if (ahead.empty() && !next())
            return finish(false);
        if (ahead.empty())
            break;
        SharedPicture picture = std::move(ahead.front());
        ahead.pop_front();
        m_space.notify_all();
        const LONG frame = picture->frame();
        if (frame != to && m_audio->position() >= startOf(frame + 1)) {
            ++m_skipped;
            continue;
        }
        if (!waitFor(startOf(frame)))
            return finish(false);
        const std::int64_t late = (m_audio->position() - startOf(frame)).count();
        ++m_timing.presented;
        m_timing.totalLate += Micros(late);
        m_timing.worstLate = std::max(m_timing.worstLate, Micros(late));
        lock.unlock();
        m_skipped += static_cast<DWORD>(m_presenter->present(std::move(picture)));
        m_position = frame;
        lock.lock();
    }
    if (interrupted())
        return finish(false);
    // The last frame stays on screen for its whole duration, and the sound plays to its end.
    return finish(waitFor(startOf(to + 1)));
}

} // namespace mci
