// SPDX-License-Identifier: GPL-3.0-or-later
// Converting the pixels of DIBs: rows of any DIB that DibView reads into the few pixel formats
// that the platform's pictures and surfaces use, and colours back to palette indices.
//
// Converters are made once per picture (they expand the colour table or decode the masks) and
// then used row by row. Any thread.
#pragma once

#include "platform/win/DibView.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace win {

enum class PixelFormat {
    Index8,   // a colour index a byte, from DIBs of 8 bits and less
    Bgr24,    // blue, green, red
    Bgr32,    // blue, green, red, 0
    Opaque32, // blue, green, red, 0xFF: the word 0xFFRRGGBB of a 32-bit surface
};

constexpr int pixelBytes(PixelFormat format) {
    switch (format) {
    case PixelFormat::Index8:
        return 1;
    case PixelFormat::Bgr24:
        return 3;
    default:
        return 4;
    }
}

// Expands a masked channel of a pixel to 8 bits by repeating its top bits, as converters of 5- and
// 6-bit channels do: through a table for channels of up to 8 bits.
class Channel {
public:
    explicit Channel(DWORD mask);
    std::uint8_t operator()(DWORD pixel) const {
        const DWORD v = (pixel >> m_shift) & m_mask;
        return m_width > 8 ? static_cast<std::uint8_t>(v >> (m_width - 8)) : m_table[v];
    }

private:
    int m_shift = 0;
    int m_width = 0;
    DWORD m_mask = 0;
    std::array<std::uint8_t, 256> m_table{};
};

class DibConverter {
public:
    // Nothing when `format` is Index8 and `source` has more than 8 bits.
    static std::optional<DibConverter> make(const DibView& source, PixelFormat format);

    const DibView& source() const { return m_source; }
    PixelFormat format() const { return m_format; }

    // Pixels `left` to `right` (exclusive) of row `y` (from the top) of the source, pixel `left`
    // at `out`.
    void convertRow(LONG y, LONG left, LONG right, std::uint8_t* out) const;

    // The whole source into rows of `stride` bytes at `out`, stored top-down or bottom-up, with
    // the bytes after each row's pixels cleared.
    void convert(std::uint8_t* out, std::size_t stride, bool topDown) const;

private:
    DibConverter(const DibView& source, PixelFormat format);
    // Pixels `left` to `right` of a row of colour indices, `index(src, x)` reading index x.
    template <class Index>
    void indexRow(const std::uint8_t* src, std::uint8_t* out, LONG left, LONG right,
                  Index index) const;

    DibView m_source;
    PixelFormat m_format;
    // 8 bits and less, to colour: each index's pixel in the target format, as a little-endian
    // word; indices past the colour table are black.
    std::array<std::uint32_t, 256> m_table{};
    Channel m_red, m_green, m_blue;
};

// A colour to its index in a palette of at most 256 entries, the first entry of a colour winning:
// open addressing over twice the largest palette. Runs of one colour, usual in frames, hit the
// last lookup.
class PaletteIndex {
public:
    explicit PaletteIndex(std::span<const RGBQUAD> palette);

    // The index of `rgb` (0x00RRGGBB; the top byte is ignored), or false when the palette lacks it.
    bool find(std::uint32_t rgb, std::uint8_t& index);

private:
    struct Slot {
        std::uint32_t color = 0;
        std::uint8_t index = 0;
        bool used = false;
    };
    static std::size_t hash(std::uint32_t color) { return (color * 2654435761u) >> 23; }

    std::array<Slot, 512> m_slots{};
    std::uint32_t m_lastColor = 0;
    std::uint8_t m_lastIndex = 0;
    bool m_lastValid = false;
};

} // namespace win
