// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Pictures.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace bench {

// Brings a DIB into the row layout of FFmpeg's bgr24 and measures how far two such pictures
// differ. The conversion drops the row padding and puts the top row first; the comparison then
// works byte by byte. A DIB that cannot be converted gives an empty buffer, which the comparison
// rates 0 dB.
std::vector<std::uint8_t> dibToBgr24(const BITMAPINFOHEADER& dib) {
    if (dib.biBitCount != 24 || dib.biCompression != BI_RGB || dib.biWidth <= 0)
        return {};
    const auto width = static_cast<std::size_t>(dib.biWidth);
    const auto height = static_cast<std::size_t>(std::abs(dib.biHeight));
    const std::size_t stride = win::dibRowBytes(dib.biWidth, 24);
    const auto* bits = reinterpret_cast<const std::uint8_t*>(&dib) + dib.biSize +
                       win::dibColorCount(dib) * sizeof(RGBQUAD);
    std::vector<std::uint8_t> rows(width * 3 * height);
    for (std::size_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with four rows, output row 0
        // comes from stored row 3.
        const std::size_t stored = dib.biHeight > 0 ? height - 1 - y : y;
        std::memcpy(rows.data() + y * width * 3, bits + stored * stride, width * 3);
    }
    return rows;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty())
        return 0;
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        squares += d * d;
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    // The mean squared error is squares / size; if every byte is off by 1 it is 1, which gives
    // about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

} // namespace bench
