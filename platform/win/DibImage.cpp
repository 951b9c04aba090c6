// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/DibImage.h"

#include "platform/win/DibPixels.h"

namespace win {

namespace {

// Converts the pixels of `area` (inside the DIB, top row 0) into `target`, an image of 32-bit
// pixels, with the area's top left corner at `to`, which leaves room for all of it.
void convertArea(const DibView& dib, const Rect& area, Image& target, Point to) {
    if (area.isEmpty())
        return;
    const auto converter = DibConverter::make(dib, PixelFormat::Opaque32);
    for (int y = area.top(); y < area.bottom(); ++y)
        converter->convertRow(y, area.left(), area.right(),
                              target.scanLine(to.y + y - area.top()) + 4 * to.x);
}

} // namespace

bool convertDib(const DibView& dib, Image& into, const std::optional<Rect>& region) {
    if (dib.width <= 0 || dib.height <= 0)
        return false;
    if (into.width() != dib.width || into.height() != dib.height ||
        into.format() != ImageFormat::Rgb32)
        into = Image(dib.width, dib.height, ImageFormat::Rgb32);
    const Rect area = region ? *region & into.rect() : into.rect();
    convertArea(dib, area, into, area.topLeft());
    return true;
}

bool drawDib(const DibView& dib, Image& target, Point at, const Rect& region) {
    if (target.format() != ImageFormat::Rgb32 &&
        target.format() != ImageFormat::Argb32Premultiplied)
        return false;
    if (region.isEmpty())
        return true;
    if (!Rect(0, 0, dib.width, dib.height).contains(region) ||
        !target.rect().contains(Rect(at, region.size())))
        return false;
    convertArea(dib, region, target, at);
    return true;
}

} // namespace win
