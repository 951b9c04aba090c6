// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of 32-bit pixels, as surfaces, bitmaps, glyphs and icons hold them and as drawing
// takes them: rows top-down, each pixel one 0xAARRGGBB word in the machine's byte order.
//
// An Image owns its pixels (copies are deep); an ImageView names pixels someone else keeps (a
// decoded picture, an image) for as long as they live.
#pragma once

#include "platform/win/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win {

enum class ImageFormat {
    Rgb32,               // opaque: the alpha byte is 0xFF
    Argb32,              // with alpha, colours not premultiplied
    Argb32Premultiplied, // with alpha, colours premultiplied by it
};

struct ImageView {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    ImageFormat format = ImageFormat::Rgb32;

    bool isNull() const { return !bits || width <= 0 || height <= 0; }
    Rect rect() const { return {0, 0, width, height}; }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(bits + y * stride);
    }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
};

class Image {
public:
    Image() = default;
    // Every pixel `fill` (by default transparent black); a null image when either extent is not
    // positive.
    Image(int width, int height, ImageFormat format = ImageFormat::Rgb32, std::uint32_t fill = 0);

    bool isNull() const { return m_pixels.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Size size() const { return {m_width, m_height}; }
    Rect rect() const { return {0, 0, m_width, m_height}; }
    ImageFormat format() const { return m_format; }
    std::ptrdiff_t stride() const { return std::ptrdiff_t{4} * m_width; }

    std::uint32_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const std::uint32_t* row(int y) const {
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }
    std::uint8_t* scanLine(int y) { return reinterpret_cast<std::uint8_t*>(row(y)); }
    const std::uint8_t* scanLine(int y) const {
        return reinterpret_cast<const std::uint8_t*>(row(y));
    }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, std::uint32_t argb) { row(y)[x] = argb; }

    void fill(std::uint32_t argb);
    // The pixels of `source` (of any size) where the two overlap at the top left corner, written
    // over these as they are.
    void copyFrom(const Image& source);
    // The part `area` of the image (cut to it) as an image of its own.
    Image copy(const Rect& area) const;

    ImageView view() const;
    friend bool operator==(const Image&, const Image&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    ImageFormat m_format = ImageFormat::Rgb32;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace win
