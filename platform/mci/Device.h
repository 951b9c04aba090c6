// SPDX-License-Identifier: GPL-3.0-or-later
// The "AVIVideo" device: plays ranges of one movie in real time into a window, with its sound.
//
// Two threads per open device, for its whole life. The worker plays the latest play request; a
// newer request replaces one not yet begun and cuts short the one that plays, and stop cancels
// both, so that the worker never has a backlog. The decoding thread decodes the pictures of the
// range that plays ahead into a queue of at most a few, and the worker hands each to the
// presenter when the audio output's clock reaches it. A picture whose successor is already due is
// dropped and counted, never queued. While the queue is full, the decoding thread makes the
// range's first picture ready for its next play (a loop's next pass): for a first frame that is no
// key frame, on the movie's second frame reader, whose run then goes on into that play while the
// other reader prepares the one after. Pictures and notifications reach the window's thread by one
// way, the desktop's posted calls, so that a notification comes after the pictures before it.
//
// Every member function may be called from any thread. Notifications go through the `Notify`
// callback, which must only post (it is called with the device's lock held). Each play request that
// asks for one gets exactly one: successful when its range has played, superseded when another
// play request replaces it, aborted when stop or the device's end cuts it short, failure when the
// device could not go on with it (no exception leaves the device's threads).
#pragma once

#include "platform/mci/AudioOutput.h"
#include "platform/mci/Movie.h"
#include "platform/mci/Presenter.h"
#include "platform/mci/mci.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace mci {

class Device {
public:
    using Notify = std::function<void(HWND window, WPARAM code, MCIDEVICEID id)>;

    Device(MCIDEVICEID id, std::unique_ptr<Movie> movie, std::unique_ptr<Presenter> presenter,
           std::unique_ptr<AudioOutput> audio, Notify notify);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    // Closes the device: a pending notification is answered as aborted, playback ends.
    ~Device();

    // Plays frames `from` to `to` inclusive; without `from` from the current position, without
    // `to` to the last frame. A `from` after `to` plays the `from` frame alone. A position outside
    // the movie, or a range whose times the clock cannot hold, is refused with MCIERR_OUTOFRANGE
    // and nothing changes. With `notifyWindow` the end of the request is notified there; with
    // `wait` the call returns once it has ended.
    MCIERROR play(std::optional<DWORD> from, std::optional<DWORD> to, HWND notifyWindow, bool wait);
    // Ends the range that plays and drops a request not yet begun (its notification is aborted);
    // with `wait` returns once the picture and the sound have stopped (a tenth of a second at
    // most, whatever the device is doing). The position stays on the last frame shown.
    void stop(bool wait);

    LONG length() const { return m_movie->length(); }
    // The frame on screen now (the last one handed to the presenter).
    LONG position() const { return m_position.load(); }
    bool playing() const { return m_playing.load(); }
    DWORD framesSkipped() const { return m_skipped.load(); }
    Presenter& presenter() { return *m_presenter; }

    // How the pictures kept time since the device opened: for each one handed to the presenter,
    // how far the clock had passed its due time.
    struct Timing {
        std::uint64_t presented = 0;
        Micros totalLate{0};
        Micros worstLate{0};
    };
    Timing timing();

private:
    struct Request {
        Range range;
        std::uint64_t serial = 0;
    };
    struct PendingNotify {
        HWND window;
        std::uint64_t serial;
    };
    enum class Outcome { played, cut, failed };
    // What the decoding thread is asked for and what it made, under m_mutex.
    struct Decoding {
        std::uint64_t serial = 0;   // of the play whose pictures are decoded, 0 for none
        std::optional<Range> range; // that play's
        bool clockRunning = false;  // its sound has started: late frames are left out
        std::deque<SharedPicture> ahead;
        bool decoded = false; // the range's last picture is in `ahead`, or was left out
        bool failed = false;  // a picture could not be made (out of memory)
        // Cuts the decoding short, between two calls of the decoder, once the play is over.
        std::stop_source cancel;
        // Requested as the worker takes a picture: what the decoding thread prepares for the next
        // play while the queue is full gives way.
        std::stop_source roomMade;
    };

    void run(std::stop_token stop);
    void decode(std::stop_token stop);
    // Decodes the pictures of `range` into m_decoding.ahead while it is the play `serial`'s, until
    // `stop`; called on the decoding thread without the lock.
    void decodeRange(std::stop_token stop, std::uint64_t serial, const Range& range);
    // The decoding thread lets go of the range that played, within a call of the decoder. Lock
    // held.
    void endDecoding();
    // Plays one range, cut short when `cancel` is requested; called on the worker without the
    // lock.
    Outcome playRange(std::stop_token stop, std::stop_token cancel, const Request& request);
    // Answers the pending notification with `code`. Lock held.
    void answerPending(WPARAM code);
    // A new play or stop: whatever plays or waits to play is cut short. Lock held.
    std::uint64_t interrupt();
    // Waits until the worker has nothing to do or the request `serial` is done. Lock held.
    void waitUntilDone(std::unique_lock<std::mutex>& lock, std::uint64_t serial);

    const MCIDEVICEID m_id;
    std::unique_ptr<Movie> m_movie;
    std::unique_ptr<Presenter> m_presenter;
    std::unique_ptr<AudioOutput> m_audio;
    Notify m_notify;

    std::mutex m_mutex;
    std::condition_variable_any m_wake;  // the worker: a request, a picture, the time
    std::condition_variable_any m_space; // the decoding thread: a range, room in the queue
    std::condition_variable_any m_done;  // callers that wait for their command
    std::optional<Request> m_next;       // the latest play request, not begun yet
    std::uint64_t m_serial = 0;          // of the last play or stop
    std::uint64_t m_running = 0;         // of the play the worker is on, 0 for none
    std::stop_source m_cancel;           // of that play: a newer request, a stop or the end
    std::optional<PendingNotify> m_pending;
    Decoding m_decoding;
    // The first picture of the range played last, decoded ahead for a loop's next pass, and the
    // frame the movie's second reader works towards for it (-1 for none); the decoding thread's.
    SharedPicture m_primed;
    LONG m_aheadFrame = -1;

    std::atomic<LONG> m_position{0};
    std::atomic<bool> m_playing{false};
    std::atomic<DWORD> m_skipped{0};
    Timing m_timing; // under m_mutex

    // Last: they start once everything above exists.
    std::jthread m_decoder;
    std::jthread m_worker;
};

} // namespace mci
