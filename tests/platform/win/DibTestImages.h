// SPDX-License-Identifier: GPL-3.0-or-later
// Small packed DIBs for the drawing tests.
#pragma once

#include "platform/win/dib.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace wintest {

// A packed DIB of `width` x `height` at `bitCount` bits with `table`, whose pixel (x, y) (y from
// the top) is `pixel(x, y)`: a colour index at 8 bits and less, 0xRRGGBB at 24 and 32 bits.
template <class Pixel>
std::vector<std::uint8_t> packedDib(LONG width, LONG height, WORD bitCount,
                                    const std::vector<RGBQUAD>& table, Pixel pixel,
                                    bool topDown = false) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;
    h.biClrUsed = static_cast<DWORD>(table.size());
    const std::size_t stride = win::dibRowBytes(width, bitCount);
    std::vector<std::uint8_t> dib(sizeof h + table.size() * 4 + stride * std::size_t(height));
    std::memcpy(dib.data(), &h, sizeof h);
    if (!table.empty())
        std::memcpy(dib.data() + sizeof h, table.data(), table.size() * 4);
    std::uint8_t* bits = dib.data() + sizeof h + table.size() * 4;
    for (LONG y = 0; y < height; ++y) {
        std::uint8_t* row = bits + std::size_t(topDown ? y : height - 1 - y) * stride;
        for (LONG x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            if (bitCount <= 8) {
                const int perByte = 8 / bitCount;
                const int shift = 8 - bitCount * (1 + x % perByte);
                row[x / perByte] = static_cast<std::uint8_t>(row[x / perByte] | (v << shift));
            } else {
                const std::size_t bytes = bitCount / 8;
                row[std::size_t(x) * bytes] = std::uint8_t(v);
                row[std::size_t(x) * bytes + 1] = std::uint8_t(v >> 8);
                if (bitCount != 16)
                    row[std::size_t(x) * bytes + 2] = std::uint8_t(v >> 16);
            }
        }
    }
    return dib;
}

inline const BITMAPINFOHEADER* header(const std::vector<std::uint8_t>& dib) {
    return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
}

} // namespace wintest
