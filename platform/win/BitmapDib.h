// A bitmap object's picture as GDI hands it round (HBITMAP), and its conversion to an
// uncompressed device-independent bitmap: what saving a bitmap file and printing a bitmap share.
//
// The picture and its palette belong to the bitmap object that made the handle; a handle is valid
// while that object lives. User-interface thread only.
#pragma once

#include "platform/win/gdi.h"

#include <QImage>
#include <cstddef>
#include <optional>
#include <vector>

namespace win {

struct Bitmap {
    QImage image;                     // Format_RGB32; null while the bitmap is empty
    const Palette* palette = nullptr; // the palette handed to the bitmap, if any
};

// The DIB a picture converts to: 8-bit with the palette's colour table when the palette holds the
// colour of every pixel (a palettized or grey frame drawn by DrawDib), otherwise 24-bit, so that
// the DIB holds exactly the picture's pixels either way. Rows bottom-up, padded to 32 bits.
class DibConversion {
public:
    DibConversion(const QImage& image, const Palette* palette);

    WORD bitCount() const { return m_indices ? 8 : 24; }
    // The header and its colour table.
    std::size_t infoSize() const;
    std::size_t imageSize() const;
    std::size_t rowBytes() const;
    // Fills `info` (infoSize() bytes) and `bits` (imageSize() bytes).
    void write(void* info, void* bits) const;
    // The header and its colour table alone, into `info`.
    void writeInfo(void* info) const;
    // `count` rows in the order they are stored (bottom-up), from stored row `first`, into `bits`.
    void writeRows(int first, int count, void* bits) const;

private:
    const QImage& m_image;
    const Palette* m_palette;
    // The palette index of every pixel, top-down, when the palette holds all their colours.
    std::optional<std::vector<std::uint8_t>> m_indices;
};

} // namespace win

using HBITMAP = const win::Bitmap*;
