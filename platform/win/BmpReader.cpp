// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/BmpReader.h"

#include "platform/win/DibHeader.h"
#include "platform/win/DibImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win {

// Turns a BMP file in memory into an image, checking each offset against the file's size before
// using it. The info block between file header and rows goes through readDibHeader, is copied to
// an aligned, zero-filled buffer for parseDib, and convertDib makes the image.
std::optional<Image> readBmp(std::span<const std::uint8_t> file) {
    constexpr std::size_t fileHeaderBytes = 14;
    if (file.size() < fileHeaderBytes || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    DWORD bitsOffset = 0;
    std::memcpy(&bitsOffset, file.data() + 10, sizeof bitsOffset);
    if (bitsOffset < fileHeaderBytes || bitsOffset > file.size())
        return std::nullopt;
    const auto info = file.subspan(fileHeaderBytes, bitsOffset - fileHeaderBytes);
    const auto header = readDibHeader(info);
    if (!header)
        return std::nullopt;
    // The header with what follows it (the colour table, the masks), aligned, with room for the
    // largest table, as parseDib reads them.
    std::vector<std::uint32_t> block((header->biSize + 256 * sizeof(RGBQUAD) + 12) / 4 + 1, 0);
    std::memcpy(block.data(), info.data(), std::min(info.size(), block.size() * 4));
    // Written again over the raw copy, because readDibHeader may have corrected biSize.
    std::memcpy(block.data(), &*header, sizeof *header);
    const auto dib = parseDib(*reinterpret_cast<const BITMAPINFOHEADER*>(block.data()),
                              file.data() + bitsOffset);
    // parseDib is given no length for the rows, so they are measured here, before convertDib reads
    // them.
    if (!dib || dib->imageBytes() > file.size() - bitsOffset)
        return std::nullopt;
    Image image;
    if (!convertDib(*dib, image))
        return std::nullopt;
    return image;
}

} // namespace win
