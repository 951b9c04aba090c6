// Device-independent bitmap records: the layouts of BMP files and of packed DIBs
// (a BITMAPINFOHEADER, its colour table and the pixel rows in one block).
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
