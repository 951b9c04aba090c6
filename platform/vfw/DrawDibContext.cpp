// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/DrawDibContext.h"

#include "platform/win/DibImage.h"

namespace vfw {

namespace {

QRect wholeSource(QRect source, const QRect& image) {
    return source.width() < 0 || source.height() < 0 ? image : source & image;
}

QRect sizedDestination(QRect destination, const QRect& source) {
    if (destination.width() < 0 || destination.height() < 0)
        destination.setSize(source.size());
    return destination;
}

// The part of `source` that lands inside the target's clip box when drawn to `destination`, with
// a pixel to spare for the rounding of a stretch; null (all of it) without a target.
QRect visibleSource(HDC dc, const QRect& destination, const QRect& source) {
    if (!dc || destination.isEmpty() || source.isEmpty())
        return QRect();
    const QRect visible = destination & dc->clipBox();
    if (visible.isEmpty())
        return QRect(source.topLeft(), QSize(1, 1));
    const auto map = [](int at, int from, int extent, int sourceFrom, int sourceExtent) {
        return sourceFrom + static_cast<int>(std::int64_t{at - from} * sourceExtent / extent);
    };
    const int left =
        map(visible.left(), destination.left(), destination.width(), source.left(), source.width());
    const int top =
        map(visible.top(), destination.top(), destination.height(), source.top(), source.height());
    const int right = map(visible.right() + 1, destination.left(), destination.width(),
                          source.left(), source.width());
    const int bottom = map(visible.bottom() + 1, destination.top(), destination.height(),
                           source.top(), source.height());
    return QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)) & source;
}

} // namespace

bool DrawDibContext::prepare(const win::DibView& dib, const QRect& region) {
    if (!win::convertDib(dib, m_buffer, region))
        return false;
    m_prepared = true;
    m_partial = !region.isNull();
    keepPalette(dib);
    return true;
}

void DrawDibContext::keepPalette(const win::DibView& dib) {
    if (dib.bitCount > 8)
        return;
    m_palette.entries.assign(dib.colors.begin(), dib.colors.end());
    m_hasPalette = true;
}

void DrawDibContext::paintBuffer(QPainter& painter, const QRect& destination,
                                 const QRect& source) const {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (destination.size() == source.size())
        painter.drawImage(destination.topLeft(), m_buffer, source);
    else
        painter.drawImage(destination, m_buffer, source);
}

void DrawDibContext::show(HDC dc, QRect destination, QRect source) {
    source = wholeSource(source, m_buffer.rect());
    destination = sizedDestination(destination, source);
    if (source.isEmpty() || destination.isEmpty())
        return;
    dc->paint(destination, [&](QPainter& painter) { paintBuffer(painter, destination, source); });
}

bool DrawDibContext::drawUnstretched(HDC dc, const QRect& destination, const win::DibView& dib,
                                     const QRect& source) {
    // Straight into the target's pixels where it has them, else through the buffer, converted
    // where the target shows it.
    bool drawn = true; // nothing of it visible
    const bool direct =
        dc->writePixels(destination, [&](QImage& image, const QRect& changed, QPoint origin) {
            const QRect region =
                changed.translated(source.topLeft() - destination.topLeft() - origin);
            drawn = win::drawDib(dib, image, changed.topLeft(), region);
        });
    if (direct && drawn) {
        m_prepared = false; // the buffer does not hold this frame
        keepPalette(dib);
        return true;
    }
    if (!prepare(dib, visibleSource(dc, destination, source)))
        return false;
    show(dc, destination, source);
    return true;
}

bool DrawDibContext::draw(HDC dc, QRect destination, const BITMAPINFOHEADER* header,
                          const void* bits, QRect source, UINT flags) {
    const bool reuse = (flags & DDF_UPDATE) && m_prepared && !(m_partial && header);
    if (!reuse) {
        const auto dib = header ? win::parseDib(*header, bits) : std::nullopt;
        if (!dib)
            return false;
        const QRect from = wholeSource(source, QRect(0, 0, dib->width, dib->height));
        const QRect to = sizedDestination(destination, from);
        if (!(flags & DDF_DONTDRAW) && dc && !from.isEmpty() && to.size() == from.size())
            return drawUnstretched(dc, to, *dib, from);
        const QRect region = flags & DDF_DONTDRAW ? QRect() : visibleSource(dc, to, from);
        if (!prepare(*dib, region))
            return false;
    }
    if (flags & DDF_DONTDRAW)
        return true;
    if (!dc)
        return false;
    show(dc, destination, source);
    return true;
}

UINT DrawDibContext::realize(HDC dc, bool background) {
    if (!m_hasPalette)
        return 0;
    return m_systemPalette.realize(m_palette, dc ? dc->window() : HWND_NONE, background);
}

} // namespace vfw
