// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/Movie.h"

#include "platform/mci/StreamSound.h"
#include "platform/vfw/FrameReader.h"
#include "platform/vfw/StreamHandles.h"

#include <algorithm>
#include <limits>

namespace mci {

std::variant<std::unique_ptr<Movie>, MCIERROR> Movie::open(const std::string& fileName) {
    std::unique_ptr<Movie> movie(new Movie);
    const HRESULT opened =
        AVIFileOpen(&movie->m_file, fileName.c_str(), OF_READ | OF_SHARE_DENY_WRITE, nullptr);
    if (opened != AVIERR_OK) {
        movie->m_file = nullptr;
        return opened == AVIERR_FILEOPEN ? MCIERR_FILE_NOT_FOUND : MCIERR_INVALID_FILE;
    }
    if (AVIFileGetStream(movie->m_file, &movie->m_video, streamtypeVIDEO, 0) != AVIERR_OK) {
        movie->m_video = nullptr;
        return MCIERR_INVALID_FILE;
    }
    if (AVIFileGetStream(movie->m_file, &movie->m_audio, streamtypeAUDIO, 0) != AVIERR_OK)
        movie->m_audio = nullptr;
    AVISTREAMINFO info{};
    AVIStreamInfo(movie->m_video, &info, sizeof info);
    movie->m_length = static_cast<LONG>(std::min<DWORD>(info.dwLength, 0x7FFFFFFF));
    movie->m_scale = info.dwScale ? info.dwScale : 1;
    movie->m_rate = info.dwRate ? info.dwRate : 1;
    // A movie of no frames, or of frames nothing here decodes, still opens, as it does in the
    // program: it has nothing to play, and its play requests are refused or show no picture.
    // Pictures in the window surface's own layout, converted once by the reader straight into
    // it, go to the window as they are; a source that cannot be laid out so gives its default.
    movie->m_windowLayout = true;
    movie->m_frames = movie->openReader();
    if (!movie->m_frames) {
        movie->m_windowLayout = false;
        movie->m_frames = movie->openReader();
    }
    return movie;
}

std::unique_ptr<vfw::FrameReader> Movie::openReader() const {
    std::shared_ptr<IAVIStream> stream = vfw::streamFromHandle(m_video);
    if (!stream)
        return nullptr;
    auto reader = m_windowLayout ? vfw::FrameReader::open(stream, vfw::PictureLayout{32, true})
                                 : vfw::FrameReader::open(stream, nullptr);
    // A play goes on from each picture: the run must have made it, whoever else shows it.
    if (reader)
        reader->decodeOwnPictures();
    return reader;
}

Movie::~Movie() {
    m_ahead.reset();
    m_frames.reset();
    if (m_audio)
        AVIStreamRelease(m_audio);
    if (m_video)
        AVIStreamRelease(m_video);
    if (m_file)
        AVIFileRelease(m_file);
}

std::optional<Range> Movie::range(LONG from, LONG to) const {
    // 128 bits: a frame number times a scale times a million does not fit in 64, and the end of
    // a range of long frames may not fit the clock at all.
    const Range range(from, to, m_scale, m_rate);
    if (range.time(std::int64_t{to} + 1) > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return range;
}

bool Movie::isKeyFrame(LONG frame) const {
    return AVIStreamFindSample(m_video, frame, FIND_KEY | FIND_PREV) == frame;
}

SharedPicture Movie::picture(LONG frame) {
    return m_frames ? m_frames->picture(frame) : nullptr;
}

std::optional<SharedPicture> Movie::picture(LONG frame, std::stop_token stop) {
    if (!m_frames)
        return nullptr;
    return m_frames->picture(frame, stop);
}

std::optional<SharedPicture> Movie::pictureAhead(LONG frame, std::stop_token stop) {
    if (!m_frames)
        return nullptr;
    if (!m_ahead)
        m_ahead = openReader();
    if (!m_ahead)
        return nullptr;
    return m_ahead->picture(frame, stop);
}

void Movie::takeAhead() {
    if (m_ahead)
        std::swap(m_frames, m_ahead);
}

void Movie::releaseSpareMemory() {
    if (m_frames)
        m_frames->releaseSpareMemory();
    if (m_ahead)
        m_ahead->releaseSpareMemory();
}

std::unique_ptr<AudioSource> Movie::sound(const Range& range) const {
    if (!m_audio)
        return nullptr;
    return openStreamSound(m_audio, range.start(), range.duration());
}

} // namespace mci
