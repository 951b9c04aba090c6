// SPDX-License-Identifier: GPL-3.0-or-later
// A device-independent bitmap's pixels as the platform reads them: where its rows and colours are
// and how its pixels are coded, parsed from a packed DIB's header and checked once, so that
// nothing that reads the pixels takes the header apart again.
//
// A view owns nothing: the memory it points into must outlive it. Any thread.
#pragma once

#include "platform/win/dib.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace win {

struct DibView {
    LONG width = 0;
    LONG height = 0; // rows, positive
    WORD bitCount = 0;
    bool topDown = false;
    std::size_t stride = 0;             // bytes from one stored row to the next
    const std::uint8_t* bits = nullptr; // the first row stored
    std::span<const RGBQUAD> colors;    // 8 bits and less: the colour table
    std::array<DWORD, 3> masks{};       // 16 and 32 bits: the red, green and blue masks

    // Row `y`, counted from the top whatever order the rows are stored in.
    const std::uint8_t* row(LONG y) const {
        return bits + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
    }
    std::size_t imageBytes() const { return stride * static_cast<std::size_t>(height); }
    // 32 bits with the masks of BI_RGB: each pixel a word 0x00RRGGBB.
    bool plainRgb32() const {
        return bitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    }
};

// The masks of uncompressed 16-bit (5-5-5) and 32-bit pixels.
constexpr std::array<DWORD, 3> defaultMasks(WORD bitCount) {
    return bitCount == 16 ? std::array<DWORD, 3>{0x7C00, 0x03E0, 0x001F}
                          : std::array<DWORD, 3>{0xFF0000, 0xFF00, 0xFF};
}

// The packed DIB whose header is `header`: its colour table (or the masks of BI_BITFIELDS after a
// 40-byte header) follows the header, and its rows follow that, or are at `bits` when given.
// Nothing when the header describes no DIB that the platform reads: BI_RGB at 1, 4, 8, 16, 24 or
// 32 bits or BI_BITFIELDS at 16 or 32, a header of 40 to 124 bytes, a size that dibSizeAllowed
// allows, and a colour table of at most 256 entries.
std::optional<DibView> parseDib(const BITMAPINFOHEADER& header, const void* bits = nullptr);

} // namespace win
