// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/SurfaceDeviceContext.h"

#include "platform/vcl/WidgetSet.h"

namespace vcl::detail {

// Draws into a control's surface for callers that use client coordinates. Both paint and
// writePixels turn the dirty rectangle into a surface rectangle with changedArea, let the callback
// change the pixels, and only then report that rectangle through surfaceDrawn. Without a surface
// or a visible part, the callback is not run.
win::Point SurfaceDeviceContext::clientOffset() const {
    const TPoint offset = m_control.clientOffset();
    return {offset.X, offset.Y};
}

win::Rect SurfaceDeviceContext::changedArea(const win::Rect& dirty) const {
    const win::Point origin = clientOffset();
    const win::Rect client(origin, {m_control.ClientWidth(), m_control.ClientHeight()});
    // With offset 2, 2 and a client area of 100 by 50, a dirty area spanning x -5 to 15 moves to
    // -3 to 17 and is cut to 2 to 17. The surface bounds are applied as well, so no target lies
    // outside the image.
    return dirty.translated(origin) & client & m_control.m_surface.rect();
}

void SurfaceDeviceContext::paint(const win::Rect& dirty,
                                 const std::function<void(win::Painter&)>& draw) {
    win::Image& surface = m_control.m_surface;
    const win::Rect target = changedArea(dirty);
    if (surface.isNull() || target.isEmpty())
        return;
    win::paintImage(surface, target, clientOffset(), draw);
    m_control.surfaceDrawn(target);
}

bool SurfaceDeviceContext::writePixels(const win::Rect& dirty, const PixelWriter& write) {
    win::Image& surface = m_control.m_surface;
    const win::Rect target = changedArea(dirty);
    // Nothing to change counts as success, the same answer as after a write.
    if (surface.isNull() || target.isEmpty())
        return true;
    write(surface, target, clientOffset());
    m_control.surfaceDrawn(target);
    return true;
}

win::Rect SurfaceDeviceContext::clipBox() const {
    const win::Point offset = clientOffset();
    // The surface moves by the negative offset, back into client coordinates: at offset 2, a
    // surface 50 pixels wide leaves at most 48 to draw on.
    return win::Rect(0, 0, m_control.ClientWidth(), m_control.ClientHeight()) &
           m_control.m_surface.rect().translated({-offset.x, -offset.y});
}

// A control's surface reports the capabilities of the primary screen.
int SurfaceDeviceContext::deviceCaps(int index) const {
    const win::Desktop::Screen screen = widgetSet().screen();
    switch (index) {
    case HORZRES:
        return screen.width;
    case VERTRES:
        return screen.height;
    case HORZSIZE:
        return screen.widthMillimetres;
    case VERTSIZE:
        return screen.heightMillimetres;
    case BITSPIXEL:
        return screen.bitsPerPixel;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        // Blits, stretching and DIB transfers; no palette (true colour).
        return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000;
    case SIZEPALETTE:
        return 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        // Fixed rather than derived from the millimetre sizes, so 9 points come to 12 pixels on
        // every screen.
        return 96;
    default:
        return 0;
    }
}

} // namespace vcl::detail
