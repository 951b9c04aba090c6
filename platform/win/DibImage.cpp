// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/DibImage.h"

#include "platform/win/DibPixels.h"

namespace win {

namespace {

// Converts the pixels of `area` (inside the DIB, top row 0) into `target`, an image of 32-bit
// pixels, with the area's top left corner at `to`, which leaves room for all of it.
void convertArea(const DibView& dib, const QRect& area, QImage& target, QPoint to) {
    const auto converter = DibConverter::make(dib, PixelFormat::Opaque32);
    for (int y = area.top(); y <= area.bottom(); ++y)
        converter->convertRow(y, area.left(), area.right() + 1,
                              target.scanLine(to.y() + y - area.top()) + 4 * to.x());
}

} // namespace

bool convertDib(const DibView& dib, QImage& into, const QRect& region) {
    if (into.width() != dib.width || into.height() != dib.height ||
        into.format() != QImage::Format_RGB32)
        into = QImage(dib.width, dib.height, QImage::Format_RGB32);
    if (into.isNull())
        return false;
    const QRect area = region.isNull() ? into.rect() : region & into.rect();
    convertArea(dib, area, into, area.topLeft());
    return true;
}

bool drawDib(const DibView& dib, QImage& target, QPoint at, const QRect& region) {
    if (target.format() != QImage::Format_RGB32 &&
        target.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (region.isEmpty())
        return true;
    if (!QRect(0, 0, dib.width, dib.height).contains(region) ||
        !target.rect().contains(QRect(at, region.size())))
        return false;
    convertArea(dib, region, target, at);
    return true;
}

} // namespace win
