// SPDX-License-Identifier: GPL-3.0-or-later
// Our side of every benchmark: a movie's video stream opened through AVIFile, and its frame
// reader. Both own their AVIFile objects and release them when destroyed; used from one thread.
#pragma once

#include "platform/vfw/avifile.h"

#include <string>

namespace bench {

// AVIFileInit for the life of the object, AVIFileExit after.
class AviFileLibrary {
public:
    AviFileLibrary() { AVIFileInit(); }
    ~AviFileLibrary() { AVIFileExit(); }
    AviFileLibrary(const AviFileLibrary&) = delete;
    AviFileLibrary& operator=(const AviFileLibrary&) = delete;
};

// AVIFileOpen, AVIFileGetStream (the first video stream) and AVIStreamInfo: what a program does to
// open a movie. Throws std::runtime_error naming the call and its AVIERR code when one fails.
class AviMovie {
public:
    explicit AviMovie(const std::string& path);
    ~AviMovie();
    AviMovie(const AviMovie&) = delete;
    AviMovie& operator=(const AviMovie&) = delete;

    PAVISTREAM stream() const { return m_stream; }
    const AVISTREAMINFO& info() const { return m_info; }
    // AVIFileInfo of the movie's file.
    AVIFILEINFO fileInfo() const;

private:
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_stream = nullptr;
    AVISTREAMINFO m_info{};
};

// A frame reader in its default output format (a packed DIB). Throws std::runtime_error when
// AVIStreamGetFrameOpen fails.
class AviFrameReader {
public:
    explicit AviFrameReader(const AviMovie& movie);
    ~AviFrameReader();
    AviFrameReader(const AviFrameReader&) = delete;
    AviFrameReader& operator=(const AviFrameReader&) = delete;

    // Frame `n` as the reader's packed DIB, valid until the next call; throws std::runtime_error
    // when the reader gives none.
    const BITMAPINFOHEADER& frame(LONG n);

private:
    PGETFRAME m_reader = nullptr;
};

} // namespace bench
