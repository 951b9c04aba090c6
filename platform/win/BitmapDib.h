// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap object's picture as GDI hands it round (HBITMAP), the device context that draws into
// it, and its conversion to an uncompressed device-independent bitmap: what saving a bitmap file
// and printing a bitmap share.
//
// The picture and its palette belong to the bitmap object that made the handle; a handle is valid
// while that object lives. User-interface thread only, but for reading a picture that nothing
// changes any more (saving it), which any one thread may do.
#pragma once

#include "platform/win/DibLayout.h"
#include "platform/win/Image.h"
#include "platform/win/SharedDib.h"
#include "platform/win/gdi.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace win {

// The picture: an image, or a DIB drawn over the whole of it (a frame DrawDib prepared), kept as it
// is until something draws on the picture or asks for its image. Kept so, a frame is saved from
// its own rows: nothing widens it to 32 bits and narrows it back.
class Bitmap {
public:
    Size size() const;
    // The picture's pixels: the kept DIB's, or the image's as top-down 32-bit words. Valid while
    // the picture does not change; reads nothing but the picture.
    DibView view() const;
    // The picture as an Rgb32 image, null while the bitmap is empty: a kept DIB is converted into
    // it, and let go, the first time.
    Image& image();
    const Image& image() const;
    // `dib` as the whole picture, of its size.
    void keep(std::shared_ptr<const SharedDib> dib);

    const Palette* palette = nullptr; // the palette handed to the bitmap, if any

private:
    void convertKept() const;

    mutable Image m_image;
    mutable std::shared_ptr<const SharedDib> m_kept;
};

// A device context over a bitmap's picture: drawing works on its image; a DIB drawn unstretched
// over all of it is kept as it is.
class BitmapDeviceContext final : public DeviceContext {
public:
    explicit BitmapDeviceContext(Bitmap& bitmap)
        : m_bitmap(bitmap) {}

    void paint(const Rect& dirty, const std::function<void(Painter&)>& draw) override;
    bool writePixels(const Rect& dirty, const PixelWriter& write) override;
    bool keepDib(const Rect& destination, const std::shared_ptr<const SharedDib>& dib) override;
    int deviceCaps(int index) const override;

private:
    Bitmap& m_bitmap;
};

// The DIB a picture converts to: 8-bit with the palette's colour table when the palette holds the
// colour of every pixel (a palettized or grey frame drawn by DrawDib), each pixel the first entry
// of its colour, otherwise 24-bit, so that the DIB holds exactly the picture's pixels either way.
// Rows bottom-up, padded to 32 bits.
class DibConversion {
public:
    // `picture` (its memory) must outlive the conversion.
    DibConversion(const DibView& picture, const Palette* palette);

    // Bottom-up, 8 bits with the palette's entries or 24 bits.
    const DibLayout& layout() const { return m_layout; }
    // The colour table: the palette's entries at 8 bits, none at 24.
    std::span<const RGBQUAD> colorTable() const;
    // Fills `info` (layout().infoBytes() bytes) and `bits` (layout().imageBytes() bytes).
    void write(void* info, void* bits) const;
    // `count` rows in the order they are stored (bottom-up), from stored row `first`, into `bits`.
    void writeRows(int first, int count, void* bits) const;
    // All the rows as writeRows writes them, when the picture's own rows are exactly those (a
    // kept 24-bit DIB, or an 8-bit one whose every index is its colour's entry in the palette),
    // so that they are written without a copy; empty otherwise.
    std::span<const std::uint8_t> storedRows() const { return m_stored; }

private:
    const DibView m_picture;
    const Palette* m_palette;
    // A picture of colour indices at 8 bits: each index's entry in the palette.
    std::optional<std::array<std::uint8_t, 256>> m_remap;
    // Any other picture at 8 bits: the palette entry of every pixel, top-down.
    std::optional<std::vector<std::uint8_t>> m_indices;
    DibLayout m_layout;
    std::span<const std::uint8_t> m_stored;
};

} // namespace win

using HBITMAP = const win::Bitmap*;
