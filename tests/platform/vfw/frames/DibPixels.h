// SPDX-License-Identifier: GPL-3.0-or-later
// Pixels of the frame reader's packed DIBs in the layout FFmpeg's references use.
#pragma once

#include "platform/win/dib.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace vfw::test {

// The packed DIB `dib` as top-down BGR rows without padding.
inline std::vector<std::uint8_t> bgr24TopDown(const void* dib) {
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib, sizeof h);
    const auto* base = static_cast<const std::uint8_t*>(dib);
    // An 8-bit DIB with biClrUsed 0 carries a full table of 256 colours. Above 8 bits no table is
    // counted, and the pixels start right after the header.
    const std::size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 256u) : 0;
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(base + h.biSize);
    const std::uint8_t* bits = base + h.biSize + colours * sizeof(RGBQUAD);
    const auto width = static_cast<std::size_t>(h.biWidth);
    const auto height = static_cast<std::size_t>(std::abs(h.biHeight));
    const std::size_t stride = win::dibRowBytes(h.biWidth, h.biBitCount);
    std::vector<std::uint8_t> out(width * height * 3);
    for (std::size_t y = 0; y < height; ++y) {
        // A positive height means that rows are stored bottom-up: with 3 rows, output row 0 comes
        // from stored row 2. A negative height is top-down already.
        const std::uint8_t* row = bits + (h.biHeight > 0 ? height - 1 - y : y) * stride;
        std::uint8_t* dst = out.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x, dst += 3) {
            if (h.biBitCount == 8) {
                const RGBQUAD c = table[row[x]];
                dst[0] = c.rgbBlue;
                dst[1] = c.rgbGreen;
                dst[2] = c.rgbRed;
            } else {
                const std::size_t bytes = h.biBitCount / 8;
                // Pixels of 24 and 32 bits both begin with blue, green and red, so copying three
                // bytes drops the fourth of a 32-bit pixel.
                std::memcpy(dst, row + x * bytes, 3);
            }
        }
    }
    return out;
}

// The indices of the 8-bit packed DIB `dib` as top-down rows without padding.
inline std::vector<std::uint8_t> indicesTopDown(const void* dib) {
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib, sizeof h);
    const auto* base = static_cast<const std::uint8_t*>(dib);
    // The depth is not checked here: the caller must pass an 8-bit DIB, or table size and stride
    // will be wrong.
    const std::uint8_t* bits = base + h.biSize + (h.biClrUsed ? h.biClrUsed : 256u) * 4;
    const auto width = static_cast<std::size_t>(h.biWidth);
    const auto height = static_cast<std::size_t>(std::abs(h.biHeight));
    const std::size_t stride = win::dibRowBytes(h.biWidth, 8);
    std::vector<std::uint8_t> out(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + (h.biHeight > 0 ? height - 1 - y : y) * stride;
        std::memcpy(out.data() + y * width, row, width);
    }
    return out;
}

// Peak signal-to-noise ratio of `a` against `b` in dB; infinity when they are equal.
inline double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Buffers that cannot be compared, two empty ones included, get the lowest score rather than
    // counting as equal.
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // The sum becomes a mean squared error: a mean of 1 gives about 48.1 dB, and larger errors
    // give less.
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

} // namespace vfw::test
