// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/gdi.h"

#include "platform/win/DibImage.h"
#include "platform/win/WindowRegistry.h"

namespace win {

void ImageDeviceContext::paint(const QRect& dirty, const std::function<void(QPainter&)>& draw) {
    if (m_image.isNull() || !dirty.intersects(m_image.rect()))
        return;
    QPainter painter(&m_image);
    painter.setClipRect(dirty);
    draw(painter);
}

bool ImageDeviceContext::writePixels(const QRect& dirty, const PixelWriter& write) {
    const QRect changed = dirty & m_image.rect();
    if (!changed.isEmpty())
        write(m_image, changed, QPoint(0, 0));
    return true;
}

bool DeviceContext::writePixels(const QRect&, const PixelWriter&) {
    return false;
}

QRect DeviceContext::clipBox() const {
    return QRect(0, 0, deviceCaps(HORZRES), deviceCaps(VERTRES));
}

int ImageDeviceContext::deviceCaps(int index) const {
    switch (index) {
    case HORZRES:
        return m_image.width();
    case VERTRES:
        return m_image.height();
    case BITSPIXEL:
        return m_image.depth();
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

} // namespace win

int GetDeviceCaps(HDC dc, int index) {
    return dc ? dc->deviceCaps(index) : 0;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    if (!dc || !info || !bits || usage != DIB_RGB_COLORS || rop != SRCCOPY || destWidth <= 0 ||
        destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    const auto dib = win::parseDib(info->bmiHeader, bits);
    QImage image;
    if (!dib || !win::convertDib(*dib, image))
        return 0;
    const int top = dib->topDown ? ySrc : image.height() - ySrc - srcHeight;
    const QRect source = QRect(xSrc, top, srcWidth, srcHeight) & image.rect();
    if (source.isEmpty())
        return 0;
    const QRect destination(xDest, yDest, destWidth, destHeight);
    dc->paint(destination, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(destination, image, source);
    });
    return source.height();
}

HDC GetDC(HWND window) {
    win::Window* target = win::findWindow(window);
    return target ? target->deviceContext() : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    // The context belongs to its window: there is nothing to give back.
    return dc ? 1 : 0;
}
