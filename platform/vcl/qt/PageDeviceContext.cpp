// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/PageDeviceContext.h"

#include "platform/vcl/qt/QtPainter.h"

#include <cmath>

namespace vcl::qt {

// Keeps one QPainter open on the device from begin() to end(), which each paint() call borrows
// through a short-lived QtPainter; capabilities are read from the device itself, so they need no
// open painter.
bool PageDeviceContext::begin() {
    if (!m_painter.begin(&m_device))
        return false;
    // Pictures keep their pixels: no JPEG for images, and scaling takes the nearest pixel.
    m_painter.setRenderHint(QPainter::LosslessImageRendering, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    return true;
}

bool PageDeviceContext::end() {
    // Without a successful begin() this answers false and leaves the painter alone.
    return m_painter.isActive() && m_painter.end();
}

void PageDeviceContext::paint(const win::Rect&, const std::function<void(win::Painter&)>& draw) {
    if (!m_painter.isActive())
        return;
    // All calls of a job share this painter, so a pen, clip or transform set by `draw` must not
    // carry over to the next call.
    m_painter.save();
    QtPainter painter(m_painter);
    draw(painter);
    m_painter.restore();
}

int PageDeviceContext::deviceCaps(int index) const {
    const auto millimetres = [&](int pixels, int dpi) {
        // 4800 pixels at 600 dpi give 203.2, rounded to 203; a dpi of 0 counts as 1, which avoids
        // dividing by zero.
        return static_cast<int>(std::lround(pixels * 25.4 / std::max(dpi, 1)));
    };
    switch (index) {
    case HORZRES:
        return m_device.width();
    case VERTRES:
        return m_device.height();
    case HORZSIZE:
        return millimetres(m_device.width(), m_device.logicalDpiX());
    case VERTSIZE:
        return millimetres(m_device.height(), m_device.logicalDpiY());
    case LOGPIXELSX:
        return m_device.logicalDpiX();
    case LOGPIXELSY:
        return m_device.logicalDpiY();
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case RASTERCAPS:
        return RC_STRETCHDIB;
    default:
        return 0;
    }
}

} // namespace vcl::qt
