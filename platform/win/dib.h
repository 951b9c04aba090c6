// SPDX-License-Identifier: GPL-3.0-or-later
// Device-independent bitmap records: the layouts of BMP files and of packed DIBs
// (a BITMAPINFOHEADER, its colour table and the pixel rows in one block), and the rules every
// reader and maker of them shares. The rest of the bitmap module: DibHeader.h (formats as files
// carry them), DibView.h (a packed DIB parsed once), DibPixels.h (pixel conversions),
// DibLayout.h (the DIBs the platform makes) and BmpWriter.h (BMP files).
#pragma once

#include "platform/win/windef.h"

#include <cstddef>

#pragma pack(push, 1)

struct BITMAPFILEHEADER {
    WORD bfType; // 'BM'
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows are stored top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#pragma pack(pop)

using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

namespace win {

// The largest bitmap the platform reads or makes: sides of at most 16384 pixels, and at most
// 8192 x 8192 pixels in all (192 MiB at 24 bits). No real video comes near it, and it keeps every
// buffer made for a picture within reason.
constexpr LONG maxDibSide = 16384;
constexpr std::int64_t maxDibPixels = std::int64_t{8192} * 8192;
constexpr bool dibSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= maxDibSide && height <= maxDibSide &&
           width * height <= maxDibPixels;
}

// Bytes in one stored row of an uncompressed DIB: rows are padded to 32 bits.
constexpr std::size_t dibRowBytes(LONG width, WORD bitCount) {
    const auto w = static_cast<std::size_t>(width < 0 ? -static_cast<std::int64_t>(width) : width);
    return ((w * bitCount + 31) / 32) * 4;
}

// Entries in the colour table that follows the header: biClrUsed, or the full table for depths
// of 8 bits and less, and the three masks of BI_BITFIELDS.
constexpr std::size_t dibColorCount(const BITMAPINFOHEADER& h) {
    if (h.biCompression == BI_BITFIELDS)
        return 3;
    if (h.biClrUsed != 0)
        return h.biClrUsed;
    return h.biBitCount <= 8 ? (std::size_t{1} << h.biBitCount) : 0;
}

} // namespace win
