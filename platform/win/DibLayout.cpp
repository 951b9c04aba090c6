// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/DibLayout.h"

#include <cstring>

namespace win {

// Turns a layout into the bytes of a DIB's header and colour table. writeInfo takes the header
// from header(), where a negative height marks top-down rows, and puts the table right behind it;
// greyColorTable supplies a table for grey pixels.
BITMAPINFOHEADER DibLayout::header() const {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(imageBytes());
    h.biXPelsPerMeter = pelsPerMeter;
    h.biYPelsPerMeter = pelsPerMeter;
    h.biClrUsed = static_cast<DWORD>(colors);
    return h;
}

void DibLayout::writeInfo(std::uint8_t* info, std::span<const RGBQUAD> table) const {
    const BITMAPINFOHEADER h = header();
    std::memcpy(info, &h, sizeof h);
    info += sizeof h;
    for (std::size_t i = 0; i < colors; ++i, info += sizeof(RGBQUAD)) {
        // A table shorter than `colors` is filled up with black, so that infoBytes() bytes are
        // written in any case.
        RGBQUAD entry = i < table.size() ? table[i] : RGBQUAD{};
        entry.rgbReserved = 0;
        std::memcpy(info, &entry, sizeof entry);
    }
}

std::array<RGBQUAD, 256> greyColorTable() {
    std::array<RGBQUAD, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto level = static_cast<BYTE>(i);
        table[i] = {level, level, level, 0};
    }
    return table;
}

} // namespace win
