// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/BitmapDib.h"

#include "platform/win/DibImage.h"
#include "platform/win/DibPixels.h"

#include <cstring>

namespace win {

namespace {

// Screens are taken as 96 dots per inch.
constexpr LONG screenPelsPerMeter = 3780;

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

// A pixel at 8 bits can name at most 256 entries, so a longer palette, like an empty or null one,
// leaves the picture at 24 bits.
bool usable(const Palette* palette) {
    return palette && !palette->entries.empty() && palette->entries.size() <= 256;
}

// Each colour index of a picture of indices (8 bits and less) to the palette's entry of its
// colour; none when a pixel's colour is not in the palette. Indices past the picture's colour
// table stand for black, as its converters draw them.
std::optional<std::array<std::uint8_t, 256>> paletteRemap(const DibView& picture,
                                                          const Palette& palette) {
    PaletteIndex lookup(palette.entries);
    std::array<std::uint8_t, 256> remap{};
    std::array<bool, 256> found{};
    bool all = true;
    // All 256 byte values are looked up, used or not. With a table of 16 colours, indices 16 to
    // 255 look for black, so a palette without black leaves them unfound though perhaps no pixel
    // has them. That is why the pixels are read before giving up.
    for (std::size_t i = 0; i < remap.size(); ++i) {
        const RGBQUAD c = i < picture.colors.size() ? picture.colors[i] : RGBQUAD{};
        const std::uint32_t rgb =
            std::uint32_t(c.rgbRed) << 16 | std::uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
        found[i] = lookup.find(rgb, remap[i]);
        all = all && found[i];
    }
    if (all)
        return remap;
    // Whether the pixels use an index whose colour is missing.
    const auto indices = DibConverter::make(picture, PixelFormat::Index8);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width));
    for (LONG y = 0; y < picture.height; ++y) {
        // `indices` holds a converter here: make refuses Index8 only above 8 bits, and the
        // constructor sends such pictures to paletteIndices.
        indices->convertRow(y, 0, picture.width, row.data());
        for (const std::uint8_t index : row)
            if (!found[index])
                return std::nullopt;
    }
    // Entries not found are still 0, but no pixel uses them.
    return remap;
}

// The palette index of every pixel of a picture of colours, top-down, when the palette holds all
// their colours.
std::optional<std::vector<std::uint8_t>> paletteIndices(const DibView& picture,
                                                        const Palette& palette) {
    PaletteIndex lookup(palette.entries);
    const auto width = static_cast<std::size_t>(picture.width);
    std::vector<std::uint8_t> indices(width * static_cast<std::size_t>(picture.height));
    const auto words = DibConverter::make(picture, PixelFormat::Opaque32);
    std::vector<std::uint32_t> row(width);
    std::uint8_t* out = indices.data();
    for (LONG y = 0; y < picture.height; ++y) {
        words->convertRow(y, 0, picture.width, reinterpret_cast<std::uint8_t*>(row.data()));
        // PaletteIndex::find masks off the top byte, so the 0xFF that Opaque32 puts there does not
        // disturb the match.
        for (const std::uint32_t pixel : row)
            if (!lookup.find(pixel, *out++))
                return std::nullopt;
    }
    return indices;
}

// Unused indices count too. A picture with two equal colours fails, since both map to the first
// entry of that colour, and so does one with a table of 16, whose indices 16 and 17 both stand for
// black.
bool isIdentity(const std::array<std::uint8_t, 256>& remap) {
    for (std::size_t i = 0; i < remap.size(); ++i)
        if (remap[i] != i)
            return false;
    return true;
}

// Whether the bytes after the pixels of every row are zero, as a file's padding is.
bool paddingCleared(const DibView& picture) {
    // Rounded up to whole bytes: 3 pixels at 24 bits use 9, so with a stride of 12 the bytes 9 to
    // 11 are tested.
    const std::size_t used = (static_cast<std::size_t>(picture.width) * picture.bitCount + 7) / 8;
    for (LONG y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.bits + static_cast<std::size_t>(y) * picture.stride;
        for (std::size_t at = used; at < picture.stride; ++at)
            if (row[at] != 0)
                return false;
    }
    return true;
}

} // namespace

Size Bitmap::size() const {
    if (!m_kept)
        return m_image.size();
    const DibView dib = m_kept->view();
    return {dib.width, dib.height};
}

DibView Bitmap::view() const {
    return m_kept ? m_kept->view() : imageRows(m_image);
}

// Const because only the form of the picture changes, hence the mutable members. It still writes
// to them, and a view taken before may be left pointing to freed memory.
void Bitmap::convertKept() const {
    if (!m_kept)
        return;
    convertDib(m_kept->view(), m_image);
    // Let go only now, as the conversion reads the DIB's memory through the view.
    m_kept.reset();
}

Image& Bitmap::image() {
    convertKept();
    return m_image;
}

const Image& Bitmap::image() const {
    convertKept();
    return m_image;
}

void Bitmap::keep(std::shared_ptr<const SharedDib> dib) {
    m_kept = std::move(dib);
    // Either the DIB or the image holds the picture, not both; size() and view() look at the DIB
    // first.
    m_image = Image();
}

void BitmapDeviceContext::paint(const Rect& dirty, const std::function<void(Painter&)>& draw) {
    // image() first turns a kept DIB into the image, so the drawing lands on top of that frame.
    ImageDeviceContext(m_bitmap.image()).paint(dirty, draw);
}

bool BitmapDeviceContext::writePixels(const Rect& dirty, const PixelWriter& write) {
    return ImageDeviceContext(m_bitmap.image()).writePixels(dirty, write);
}

bool BitmapDeviceContext::keepDib(const Rect& destination,
                                  const std::shared_ptr<const SharedDib>& dib) {
    const Size size = m_bitmap.size();
    // Only a DIB that covers the bitmap exactly may replace the old picture without a trace. On
    // false nothing has changed.
    if (!dib || size.isEmpty() || destination != Rect({0, 0}, size))
        return false;
    const DibView view = dib->view();
    if (Size{view.width, view.height} != size)
        return false;
    m_bitmap.keep(dib);
    return true;
}

int BitmapDeviceContext::deviceCaps(int index) const {
    return imageDeviceCaps(m_bitmap.size(), index);
}

// Chooses the form once, so that layout() is settled before any row is written. The palette is
// held by pointer, as the picture's memory is, and must outlive the conversion too. A picture
// without pixels skips the searches and is laid out at 24 bits.
DibConversion::DibConversion(const DibView& picture, const Palette* palette)
    : m_picture(picture)
    , m_palette(palette) {
    const bool pixels = picture.width > 0 && picture.height > 0;
    if (pixels && usable(palette)) {
        if (picture.bitCount <= 8)
            m_remap = paletteRemap(picture, *palette);
        else
            m_indices = paletteIndices(picture, *palette);
    }
    const bool indexed = m_remap || m_indices;
    m_layout.width = picture.width;
    m_layout.height = picture.height;
    m_layout.bitCount = indexed ? 8 : 24;
    m_layout.colors = indexed ? palette->entries.size() : 0;
    m_layout.pelsPerMeter = screenPelsPerMeter;
    // A 24-bit picture that became indexed has m_indices and no m_remap, so its rows do not count
    // as the same.
    const bool sameRows =
        indexed ? m_remap && picture.bitCount == 8 && isIdentity(*m_remap) : picture.bitCount == 24;
    // The rows must also match in order, stride and padding to be handed out as they are.
    // paddingCleared comes last because it goes through every row.
    if (pixels && sameRows && !picture.topDown && picture.stride == m_layout.rowBytes() &&
        paddingCleared(picture))
        m_stored = {picture.bits, m_layout.imageBytes()};
}

std::span<const RGBQUAD> DibConversion::colorTable() const {
    return m_layout.bitCount == 8 ? std::span<const RGBQUAD>(m_palette->entries)
                                  : std::span<const RGBQUAD>();
}

void DibConversion::write(void* info, void* bits) const {
    m_layout.writeInfo(static_cast<std::uint8_t*>(info), colorTable());
    writeRows(0, m_layout.height, bits);
}

void DibConversion::writeRows(int first, int count, void* bits) const {
    const int width = m_layout.width;
    const int height = m_layout.height;
    const std::size_t stride = m_layout.rowBytes();
    auto* row = static_cast<std::uint8_t*>(bits);
    if (!m_stored.empty()) {
        std::memcpy(row, m_stored.data() + static_cast<std::size_t>(first) * stride,
                    static_cast<std::size_t>(count) * stride);
        return;
    }
    const auto converter =
        DibConverter::make(m_picture, m_remap ? PixelFormat::Index8 : PixelFormat::Bgr24);
    for (int stored = first; stored < first + count; ++stored, row += stride) {
        // Stored row 0 is the bottom one: with a height of 10 it is y = 9, and stored row 9 is y =
        // 0.
        const int y = height - 1 - stored;
        // This must come before the pixels, because it can clear some of theirs: 3 pixels at 24
        // bits fill bytes 0 to 8 of 12, and bytes 8 to 11 are cleared.
        std::memset(row + stride - 4, 0, 4); // the padding (a row with a pixel has 4 bytes)
        if (m_indices) {
            std::memcpy(row, m_indices->data() + static_cast<std::size_t>(y) * width,
                        static_cast<std::size_t>(width));
            continue;
        }
        converter->convertRow(y, 0, width, row);
        // The row holds the picture's own indices at this point; each is replaced in place by its
        // palette entry.
        if (m_remap)
            for (int x = 0; x < width; ++x)
                row[x] = (*m_remap)[row[x]];
    }
}

} // namespace win
