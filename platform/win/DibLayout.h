// SPDX-License-Identifier: GPL-3.0-or-later
// The DIBs the platform makes (the frame reader's pictures, a bitmap's DIB, BMP files): an
// uncompressed BITMAPINFOHEADER of 40 bytes, its colour table, and rows padded to 32 bits.
#pragma once

#include "platform/win/dib.h"

#include <array>
#include <cstdint>
#include <span>

namespace win {

struct DibLayout {
    LONG width = 0;
    LONG height = 0; // rows, positive
    WORD bitCount = 24;
    bool topDown = false;
    std::size_t colors = 0; // entries of the colour table
    LONG pelsPerMeter = 0;  // both ways; 0: not said

    std::size_t rowBytes() const { return dibRowBytes(width, bitCount); }
    std::size_t imageBytes() const { return rowBytes() * static_cast<std::size_t>(height); }
    // The header and its colour table.
    std::size_t infoBytes() const { return sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD); }
    // A packed DIB: the header, the colour table and the rows.
    std::size_t packedBytes() const { return infoBytes() + imageBytes(); }

    BITMAPINFOHEADER header() const;
    // Writes the header and the first `colors` entries of `table` (their reserved bytes cleared)
    // at `info`, which has room for infoBytes().
    void writeInfo(std::uint8_t* info, std::span<const RGBQUAD> table) const;
};

// The colour table of 8-bit grey pixels: entry i is grey level i.
std::array<RGBQUAD, 256> greyColorTable();

} // namespace win
