// SPDX-License-Identifier: GPL-3.0-or-later
// The playback device's own view of its file: opened through AVIFile with objects of its own (file,
// streams, a frame reader for the window's layout); the file's parse is shared with whoever else
// has it open, and nothing that changes.
//
// Opened by the thread that opens the device, then used by the device's threads one at a time:
// pictures by the decoding thread, sound by the audio output's.
#pragma once

#include "platform/mci/AudioOutput.h"
#include "platform/mci/Picture.h"
#include "platform/mci/mci.h"
#include "platform/vfw/avifile.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

namespace vfw {
class FrameReader;
}

namespace mci {

// A range of frames whose times the clock can hold: the end of its last frame comes within 2^63
// microseconds of the start of frame 0.
class Range {
public:
    LONG from() const { return m_from; }
    LONG to() const { return m_to; }
    // From the start of frame 0 to the start of `from`.
    Micros start() const { return Micros(static_cast<std::int64_t>(time(m_from))); }
    // From the start of `from` to the start of `frame`, for `frame` in from .. to + 1.
    Micros offset(LONG frame) const {
        return Micros(static_cast<std::int64_t>(time(frame) - time(m_from)));
    }
    Micros duration() const { return offset(m_to + 1); }

private:
    friend class Movie;
    Range(LONG from, LONG to, DWORD scale, DWORD rate)
        : m_from(from)
        , m_to(to)
        , m_scale(scale)
        , m_rate(rate) {}
    __int128 time(std::int64_t frame) const {
        return static_cast<__int128>(frame) * m_scale * 1'000'000 / m_rate;
    }

    LONG m_from;
    LONG m_to;
    DWORD m_scale;
    DWORD m_rate;
};

class Movie {
public:
    // The movie in `fileName` (UTF-8), or the MCI error that says why it cannot be played:
    // MCIERR_FILE_NOT_FOUND when the file cannot be opened, MCIERR_INVALID_FILE when it is no
    // movie with a video stream.
    static std::variant<std::unique_ptr<Movie>, MCIERROR> open(const std::string& fileName);

    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;
    ~Movie();

    LONG length() const { return m_length; }
    // Frames `from` to `to` (0 <= from <= to < length), or nothing when their times do not fit
    // the clock.
    std::optional<Range> range(LONG from, LONG to) const;
    bool isKeyFrame(LONG frame) const;
    // Frame `frame`'s picture; null when it cannot be decoded.
    SharedPicture picture(LONG frame);
    // The same, given up as soon as `stop` is requested (between two calls of the decoder):
    // nothing then.
    std::optional<SharedPicture> picture(LONG frame, std::stop_token stop);
    // Frame `frame`'s picture from the movie's second frame reader, which prepares the first
    // picture of a range's next play while the range plays, given up as `stop` is requested:
    // nothing then, and the next call for the frame goes on from there. The second reader opens
    // on first use, and its decoder's threads live as long as the movie.
    std::optional<SharedPicture> pictureAhead(LONG frame, std::stop_token stop);
    // The readers change places: the one that prepared a frame decodes the pictures after it, and
    // the other prepares the next. Nothing changes before the first pictureAhead.
    void takeAhead();
    // Lets go of the memory kept for the next pictures: nothing is playing.
    void releaseSpareMemory();
    // The sound of `range` from the first audio stream; null without one, or when its format
    // cannot be decoded.
    std::unique_ptr<AudioSource> sound(const Range& range) const;

private:
    Movie() = default;

    PAVIFILE m_file = nullptr;
    PAVISTREAM m_video = nullptr;
    PAVISTREAM m_audio = nullptr;
    // The readers open on a video stream of the movie's own, in the layout the first could take.
    std::unique_ptr<vfw::FrameReader> openReader() const;

    std::unique_ptr<vfw::FrameReader> m_frames;
    std::unique_ptr<vfw::FrameReader> m_ahead; // the second reader, once pictureAhead needs it
    bool m_windowLayout = false;               // m_frames takes the window surface's layout
    LONG m_length = 0;
    DWORD m_scale = 1;
    DWORD m_rate = 1;
};

} // namespace mci
