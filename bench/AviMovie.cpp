// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/AviMovie.h"

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

// The code is printed as 0x and eight hex digits, so with the terminator it takes 11 of the 16
// bytes. The cast to unsigned matches the %X format, as HRESULT is signed and failure codes are
// negative.
[[noreturn]] void fail(const std::string& call, HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    throw std::runtime_error(call + " failed with " + code);
}

} // namespace

// A constructor that throws never reaches the destructor, so each later step releases by hand what
// the steps before it acquired, the stream before its file. A new step that can fail needs the
// same release.
AviMovie::AviMovie(const std::string& path) {
    if (const HRESULT r = AVIFileOpen(&m_file, path.c_str(), OF_READ, nullptr); r != AVIERR_OK)
        fail("AVIFileOpen", r);
    if (const HRESULT r = AVIFileGetStream(m_file, &m_stream, streamtypeVIDEO, 0); r != AVIERR_OK) {
        AVIFileRelease(m_file);
        fail("AVIFileGetStream", r);
    }
    if (const HRESULT r = AVIStreamInfo(m_stream, &m_info, sizeof m_info); r != AVIERR_OK) {
        AVIStreamRelease(m_stream);
        AVIFileRelease(m_file);
        fail("AVIStreamInfo", r);
    }
}

AVIFILEINFO AviMovie::fileInfo() const {
    AVIFILEINFO info{};
    AVIFileInfo(m_file, &info, sizeof info);
    return info;
}

AviMovie::~AviMovie() {
    AVIStreamRelease(m_stream);
    AVIFileRelease(m_file);
}

AviFrameReader::AviFrameReader(const AviMovie& movie)
    : m_reader(AVIStreamGetFrameOpen(movie.stream(), nullptr)) {
    if (m_reader == nullptr)
        throw std::runtime_error("AVIStreamGetFrameOpen failed");
}

AviFrameReader::~AviFrameReader() {
    AVIStreamGetFrameClose(m_reader);
}

// A null from the reader becomes an exception before the dereference, so callers need no check of
// their own.
const BITMAPINFOHEADER& AviFrameReader::frame(LONG n) {
    const void* dib = AVIStreamGetFrame(m_reader, n);
    if (dib == nullptr)
        throw std::runtime_error("AVIStreamGetFrame gave no frame " + std::to_string(n));
    return *static_cast<const BITMAPINFOHEADER*>(dib);
}

} // namespace bench
