#include "platform/mci/Movie.h"

#include "platform/mci/StreamSound.h"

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
    // 32-bit pictures go to the window as they are (see Picture); a reader that cannot deliver
    // them gives its default.
    BITMAPINFOHEADER wanted{};
    wanted.biSize = sizeof wanted;
    wanted.biPlanes = 1;
    wanted.biBitCount = 32;
    wanted.biCompression = BI_RGB;
    movie->m_frames = AVIStreamGetFrameOpen(movie->m_video, &wanted);
    if (!movie->m_frames)
        movie->m_frames = AVIStreamGetFrameOpen(movie->m_video, nullptr);
    return movie;
}

Movie::~Movie() {
    if (m_frames)
        AVIStreamGetFrameClose(m_frames);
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
    const void* dib = m_frames ? AVIStreamGetFrame(m_frames, frame) : nullptr;
    if (!dib)
        return nullptr;
    // The reader's buffer is its own until the next call: the copy is what leaves this thread.
    return std::make_shared<const Picture>(frame, *static_cast<const BITMAPINFOHEADER*>(dib),
                                           m_pictureMemory);
}

void Movie::releaseSpareMemory() {
    m_pictureMemory->releaseSpares();
}

std::unique_ptr<AudioSource> Movie::sound(const Range& range) const {
    if (!m_audio)
        return nullptr;
    return openStreamSound(m_audio, range.start(), range.duration());
}

} // namespace mci
