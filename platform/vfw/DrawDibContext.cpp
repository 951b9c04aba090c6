// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/DrawDibContext.h"

#include "platform/win/DibImage.h"

#include <cstdint>

namespace vfw {

namespace {

using win::Rect;

Rect wholeSource(Rect source, const Rect& image) {
    return source.width < 0 || source.height < 0 ? image : source & image;
}

Rect sizedDestination(Rect destination, const Rect& source) {
    if (destination.width < 0 || destination.height < 0) {
        destination.width = source.width;
        destination.height = source.height;
    }
    return destination;
}

// The part of `source` that lands inside the target's clip box when drawn to `destination`, with
// a pixel to spare for the rounding of a stretch; none (all of it) without a target.
std::optional<Rect> visibleSource(HDC dc, const Rect& destination, const Rect& source) {
    if (!dc || destination.isEmpty() || source.isEmpty())
        return std::nullopt;
    const Rect visible = destination & dc->clipBox();
    if (visible.isEmpty())
        return Rect(source.topLeft(), {1, 1});
    const auto map = [](int at, int from, int extent, int sourceFrom, int sourceExtent) {
        return sourceFrom + static_cast<int>(std::int64_t{at - from} * sourceExtent / extent);
    };
    const int left =
        map(visible.left(), destination.left(), destination.width, source.left(), source.width);
    const int top =
        map(visible.top(), destination.top(), destination.height, source.top(), source.height);
    const int right =
        map(visible.right(), destination.left(), destination.width, source.left(), source.width);
    const int bottom =
        map(visible.bottom(), destination.top(), destination.height, source.top(), source.height);
    return Rect(left - 1, top - 1, right - left + 3, bottom - top + 3) & source;
}

} // namespace

bool DrawDibContext::prepare(const win::DibView& dib, const std::optional<win::Rect>& region) {
    if (!win::convertDib(dib, m_buffer, region))
        return false;
    m_prepared = true;
    m_partial = region.has_value();
    keepPalette(dib);
    return true;
}

void DrawDibContext::keepPalette(const win::DibView& dib) {
    if (dib.bitCount > 8)
        return;
    m_palette.entries.assign(dib.colors.begin(), dib.colors.end());
    m_hasPalette = true;
}

void DrawDibContext::show(HDC dc, Rect destination, Rect source) {
    source = wholeSource(source, m_buffer.rect());
    destination = sizedDestination(destination, source);
    if (source.isEmpty() || destination.isEmpty())
        return;
    dc->paint(destination, [&](win::Painter& painter) {
        painter.drawImage(destination, m_buffer.view(), source);
    });
}

bool DrawDibContext::drawUnstretched(HDC dc, const Rect& destination, const win::DibView& dib,
                                     const Rect& source) {
    // Straight into the target's pixels where it has them, else through the buffer, converted
    // where the target shows it.
    bool drawn = true; // nothing of it visible
    const bool direct = dc->writePixels(destination, [&](win::Image& image, const Rect& changed,
                                                         win::Point origin) {
        const Rect region = changed.translated(source.topLeft() - destination.topLeft() - origin);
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

bool DrawDibContext::draw(HDC dc, Rect destination, const BITMAPINFOHEADER* header,
                          const void* bits, Rect source, UINT flags) {
    const bool reuse = (flags & DDF_UPDATE) && m_prepared && !(m_partial && header);
    if (!reuse) {
        const auto dib = header ? win::parseDib(*header, bits) : std::nullopt;
        if (!dib)
            return false;
        const Rect from = wholeSource(source, Rect(0, 0, dib->width, dib->height));
        const Rect to = sizedDestination(destination, from);
        if (!(flags & DDF_DONTDRAW) && dc && !from.isEmpty() && to.size() == from.size())
            return drawUnstretched(dc, to, *dib, from);
        const std::optional<Rect> region =
            flags & DDF_DONTDRAW ? std::nullopt : visibleSource(dc, to, from);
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
