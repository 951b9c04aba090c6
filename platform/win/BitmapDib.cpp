// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/BitmapDib.h"

#include "platform/win/DibPixels.h"

#include <cstring>

namespace win {

namespace {

// Screens are taken as 96 dots per inch.
constexpr LONG screenPelsPerMeter = 3780;

std::optional<std::vector<std::uint8_t>> paletteIndices(const Image& image,
                                                        const Palette* palette) {
    if (!palette || palette->entries.empty() || palette->entries.size() > 256 || image.isNull())
        return std::nullopt;
    PaletteIndex lookup(palette->entries);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width()) * image.height());
    std::uint8_t* out = indices.data();
    for (int y = 0; y < image.height(); ++y) {
        const std::uint32_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x)
            if (!lookup.find(row[x], *out++))
                return std::nullopt;
    }
    return indices;
}

// The image's pixels (Rgb32, 0xFFRRGGBB words) as a 32-bit DIB.
DibView imageRows(const Image& image) {
    DibView view;
    view.width = image.width();
    view.height = image.height();
    view.bitCount = 32;
    view.topDown = true;
    view.stride = static_cast<std::size_t>(image.stride());
    view.bits = image.scanLine(0);
    view.masks = defaultMasks(32);
    return view;
}

} // namespace

DibConversion::DibConversion(const Image& image, const Palette* palette)
    : m_image(image)
    , m_palette(palette)
    , m_indices(paletteIndices(image, palette)) {
    m_layout.width = image.width();
    m_layout.height = image.height();
    m_layout.bitCount = m_indices ? 8 : 24;
    m_layout.colors = m_indices ? palette->entries.size() : 0;
    m_layout.pelsPerMeter = screenPelsPerMeter;
}

std::span<const RGBQUAD> DibConversion::colorTable() const {
    return m_indices ? std::span<const RGBQUAD>(m_palette->entries) : std::span<const RGBQUAD>();
}

void DibConversion::write(void* info, void* bits) const {
    m_layout.writeInfo(static_cast<std::uint8_t*>(info), colorTable());
    writeRows(0, m_image.height(), bits);
}

void DibConversion::writeRows(int first, int count, void* bits) const {
    const int width = m_image.width();
    const int height = m_image.height();
    const std::size_t stride = m_layout.rowBytes();
    const auto converter = DibConverter::make(imageRows(m_image), PixelFormat::Bgr24);
    auto* row = static_cast<std::uint8_t*>(bits);
    for (int stored = first; stored < first + count; ++stored, row += stride) {
        const int y = height - 1 - stored;
        std::memset(row + stride - 4, 0, 4); // the padding (a row with a pixel has 4 bytes)
        if (m_indices)
            std::memcpy(row, m_indices->data() + static_cast<std::size_t>(y) * width,
                        static_cast<std::size_t>(width));
        else
            converter->convertRow(y, 0, width, row);
    }
}

} // namespace win
