// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap object's picture as GDI hands it round (HBITMAP), and its conversion to an
// uncompressed device-independent bitmap: what saving a bitmap file and printing a bitmap share.
//
// The picture and its palette belong to the bitmap object that made the handle; a handle is valid
// while that object lives. User-interface thread only.
#pragma once

#include "platform/win/DibLayout.h"
#include "platform/win/Image.h"
#include "platform/win/gdi.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace win {

struct Bitmap {
    Image image;                      // Rgb32; null while the bitmap is empty
    const Palette* palette = nullptr; // the palette handed to the bitmap, if any
};

// The DIB a picture converts to: 8-bit with the palette's colour table when the palette holds the
// colour of every pixel (a palettized or grey frame drawn by DrawDib), otherwise 24-bit, so that
// the DIB holds exactly the picture's pixels either way. Rows bottom-up, padded to 32 bits.
class DibConversion {
public:
    DibConversion(const Image& image, const Palette* palette);

    // Bottom-up, 8 bits with the palette's entries or 24 bits.
    const DibLayout& layout() const { return m_layout; }
    // The colour table: the palette's entries at 8 bits, none at 24.
    std::span<const RGBQUAD> colorTable() const;
    // Fills `info` (layout().infoBytes() bytes) and `bits` (layout().imageBytes() bytes).
    void write(void* info, void* bits) const;
    // `count` rows in the order they are stored (bottom-up), from stored row `first`, into `bits`.
    void writeRows(int first, int count, void* bits) const;

private:
    const Image& m_image;
    const Palette* m_palette;
    // The palette index of every pixel, top-down, when the palette holds all their colours.
    std::optional<std::vector<std::uint8_t>> m_indices;
    DibLayout m_layout;
};

} // namespace win

using HBITMAP = const win::Bitmap*;
