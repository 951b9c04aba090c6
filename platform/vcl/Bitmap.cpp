// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/FileReplace.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/BmpReader.h"
#include "platform/win/BmpWriter.h"

#include <cstring>
#include <vector>

namespace vcl {

namespace {

// The picture on black where it is not opaque.
win::Image opaque(const win::Image& image) {
    win::Image result(image.width(), image.height());
    const bool premultiplied = image.format() == win::ImageFormat::Argb32Premultiplied;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t p = image.pixel(x, y);
            const std::uint32_t alpha = p >> 24;
            // An Rgb32 pixel's top byte is not read as opacity, and premultiplied channels are
            // already scaled by their alpha, which is the same as lying on black. Both only need
            // the top byte forced to 0xFF.
            if (image.format() == win::ImageFormat::Rgb32 || premultiplied || alpha == 0xFF) {
                result.setPixel(x, y, p | 0xFF000000u);
                continue;
            }
            const auto channel = [&](int shift) {
                // Blending with black scales the channel by alpha, and the 127 rounds to the
                // nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                return ((p >> shift & 0xFF) * alpha + 127) / 255 << shift;
            };
            result.setPixel(x, y, 0xFF000000u | channel(16) | channel(8) | channel(0));
        }
    return result;
}

} // namespace

// The canvas has no device context until attachCanvas runs, at the first change of size or the
// first image set.
TBitmap::TBitmap()
    : m_canvas(nullptr) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int width) {
    resize(width, m_height);
}

void TBitmap::SetHeight(int height) {
    resize(m_width, height);
}

void TBitmap::resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged size, after negatives are clamped to zero, keeps the canvas's context and
    // raises no OnChange.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    // The new image starts white, so whatever the old picture does not cover shows as white.
    win::Image next(width, height, win::ImageFormat::Rgb32, 0xFFFFFFFF);
    next.copyFrom(m_bitmap.image());
    m_bitmap.image() = std::move(next);
    attachCanvas();
}

void TBitmap::setImage(const win::Image& image) {
    win::Image& own = m_bitmap.image();
    // opaque builds a separate image first, so the argument is fully read before the own pixels
    // are replaced. The size fields are then taken from the result to stay in step with it.
    own = opaque(image);
    m_width = own.width();
    m_height = own.height();
    attachCanvas();
}

// Must run after each replacement of the image. The canvas keeps a raw pointer to m_dc, so it gets
// the new one as soon as the old context is gone; OnChange comes last, when size, pixels and
// canvas agree.
void TBitmap::attachCanvas() {
    m_dc = std::make_unique<win::BitmapDeviceContext>(m_bitmap);
    m_canvas.setHandle(m_dc.get());
    if (OnChange)
        OnChange(this);
}

void TBitmap::SetPalette(HPALETTE palette) {
    // The bitmap owns a copy of the palette, and m_bitmap.palette only points to it, so that
    // pointer has to be set again whenever the copy is replaced or dropped.
    m_palette = palette ? std::make_unique<win::Palette>(*palette) : nullptr;
    m_bitmap.palette = m_palette.get();
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    replaceFile(fileName, [&](const FileSink& sink) { return SaveToStream(sink); });
}

bool TBitmap::SaveToStream(const FileSink& sink) const {
    const win::DibConversion dib(m_bitmap.view(), m_palette.get());
    // Rows that the conversion already holds are written directly; otherwise writeBmp asks for
    // them in batches, and writeRows produces each batch on demand.
    if (!dib.storedRows().empty())
        return win::writeBmp(dib.layout(), dib.colorTable(), dib.storedRows(), sink);
    return win::writeBmp(
        dib.layout(), dib.colorTable(),
        [&](int first, int count, std::uint8_t* rows) { dib.writeRows(first, count, rows); }, sink);
}

void GetDIBSizes(HBITMAP bitmap, int& InfoHeaderSize, DWORD& ImageSize) {
    InfoHeaderSize = 0;
    ImageSize = 0;
    if (!bitmap)
        return;
    // The sizes are worked out with the palette attached to the bitmap, so they fit a GetDIB call
    // that passes the same palette. A null bitmap leaves both at zero.
    const win::DibConversion dib(bitmap->view(), bitmap->palette);
    InfoHeaderSize = static_cast<int>(dib.layout().infoBytes());
    ImageSize = static_cast<DWORD>(dib.layout().imageBytes());
}

bool GetDIB(HBITMAP bitmap, HPALETTE palette, void* BitmapInfo, void* Bits) {
    if (!bitmap || !BitmapInfo || !Bits)
        return false;
    // No buffer lengths are passed, so the caller must provide at least the sizes GetDIBSizes
    // reports.
    win::DibConversion(bitmap->view(), palette).write(BitmapInfo, Bits);
    return true;
}

void TBitmap::LoadFromData(std::span<const std::uint8_t> data) {
    // Form files keep the file's length in front of it.
    if (data.size() > 4 && !(data[0] == 'B' && data[1] == 'M'))
        data = data.subspan(4);
    const std::optional<win::Image> image = win::readBmp(data);
    // Throwing before setImage leaves the present picture and size untouched when the data cannot
    // be read.
    if (!image)
        throw EReadError("Bitmap image is not valid");
    setImage(*image);
}

} // namespace vcl
