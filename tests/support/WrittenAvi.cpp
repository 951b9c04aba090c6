// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WrittenAvi.h"

#include <cstring>

namespace movietest {

// Fields not set below stay zero, and the header is returned as raw bytes so that it can serve
// directly as a WrittenStream's format.
std::vector<std::uint8_t> videoFormat(int width, int height, FOURCC compression) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = compression;
    // Counts the image as 24-bit rows times height, whatever `compression` says.
    header.biSizeImage = static_cast<DWORD>(win::dibRowBytes(width, 24) * height);
    std::vector<std::uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

bool writeAvi(const std::string& path, const std::optional<WrittenStream>& stream) {
    PAVIFILE file = nullptr;
    if (AVIFileOpen(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr) != AVIERR_OK)
        return false;
    bool ok = true;
    if (stream) {
        AVISTREAMINFO info{};
        info.fccType = stream->type;
        // Rate over scale gives samples per second: 15 / 1 = 15.
        info.dwScale = 1;
        info.dwRate = 15;
        PAVISTREAM s = nullptr;
        ok = AVIFileCreateStream(file, &s, &info) == AVIERR_OK;
        // The format has to be set before any sample is written.
        if (ok)
            ok = AVIStreamSetFormat(s, 0, const_cast<std::uint8_t*>(stream->format.data()),
                                    static_cast<LONG>(stream->format.size())) == AVIERR_OK;
        LONG position = 0;
        // Chunks land at samples 0, 1, 2 and so on; after a failure `ok &&` skips the remaining
        // writes, so a null `s` is never written to.
        for (const std::vector<std::uint8_t>& chunk : stream->chunks)
            ok = ok && AVIStreamWrite(s, position++, 1, const_cast<std::uint8_t*>(chunk.data()),
                                      static_cast<LONG>(chunk.size()), AVIIF_KEYFRAME, nullptr,
                                      nullptr) == AVIERR_OK;
        if (s)
            AVIStreamRelease(s);
    }
    // Reached after stream failures too, so an opened file is released either way.
    AVIFileRelease(file);
    return ok;
}

} // namespace movietest
