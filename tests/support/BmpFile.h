// SPDX-License-Identifier: GPL-3.0-or-later
// Windows bitmap files as the tests read them, independently of the toolkit that writes them:
// the headers as stored, the colour table and the pixels as top-down rows.
#pragma once

#include "platform/win/dib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct BmpFile {
    std::string error; // empty when the file is a well-formed uncompressed 8- or 24-bit BMP
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    std::vector<RGBQUAD> colours;
    std::vector<std::uint8_t> indices; // 8-bit files: top-down, width per row
    std::vector<std::uint8_t> bgr;     // every file: top-down packed blue, green, red

    int width() const { return info.biWidth; }
    int height() const { return info.biHeight < 0 ? -info.biHeight : info.biHeight; }
};

// Reads `path`, checking every size and offset of its headers against the file.
BmpFile readBmp(const std::string& path);

} // namespace testsupport
