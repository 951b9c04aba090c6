// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/gdi.h"

#include "platform/win/DibImage.h"
#include "platform/win/WindowRegistry.h"

namespace win {

// Draws into images through a clipped painter or directly in their pixels, and implements the
// C-style calls on top of device contexts. Both ways of drawing first cut the changed area to the
// image and run no drawing code when nothing is left. StretchDIBits converts its DIB to a
// temporary image and draws that through the context's own paint, so it needs no direct pixel
// access.
void ImageDeviceContext::paint(const Rect& dirty, const std::function<void(Painter&)>& draw) {
    const Rect clip = dirty & m_image.rect();
    if (clip.isEmpty())
        return;
    paintImage(m_image, clip, {0, 0}, draw);
}

bool ImageDeviceContext::writePixels(const Rect& dirty, const PixelWriter& write) {
    const Rect changed = dirty & m_image.rect();
    if (!changed.isEmpty())
        write(m_image, changed, {0, 0});
    // True even when the area missed the image: the result says that the target has pixels, not
    // that some were written.
    return true;
}

bool DeviceContext::writePixels(const Rect&, const PixelWriter&) {
    return false;
}

bool DeviceContext::keepDib(const Rect&, const std::shared_ptr<const SharedDib>&) {
    return false;
}

Rect DeviceContext::clipBox() const {
    return {0, 0, deviceCaps(HORZRES), deviceCaps(VERTRES)};
}

int ImageDeviceContext::deviceCaps(int index) const {
    return imageDeviceCaps(m_image.size(), index);
}

int imageDeviceCaps(Size size, int index) {
    switch (index) {
    case HORZRES:
        return size.width;
    case VERTRES:
        return size.height;
    case BITSPIXEL:
        return size.isEmpty() ? 0 : 32;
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
    // Negative extents are refused along with zero ones, so a source or destination cannot be
    // mirrored.
    if (!dc || !info || !bits || usage != DIB_RGB_COLORS || rop != SRCCOPY || destWidth <= 0 ||
        destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    const auto dib = win::parseDib(info->bmiHeader, bits);
    win::Image image;
    if (!dib || !win::convertDib(*dib, image))
        return 0;
    // The converted image counts rows from the top, but ySrc of a bottom-up DIB counts from the
    // bottom: with height 100, ySrc 10 and srcHeight 20, the top row is 70.
    const int top = dib->topDown ? ySrc : image.height() - ySrc - srcHeight;
    const win::Rect source = win::Rect(xSrc, top, srcWidth, srcHeight) & image.rect();
    if (source.isEmpty())
        return 0;
    const win::Rect destination(xDest, yDest, destWidth, destHeight);
    // The lambda holds references to locals, so paint has to run it before returning.
    dc->paint(destination,
              [&](win::Painter& painter) { painter.drawImage(destination, image.view(), source); });
    // Source rows left after the cut to the image, not destination rows: 20 rows stretched over 40
    // give 20.
    return source.height;
}

HDC GetDC(HWND window) {
    win::Window* target = win::findWindow(window);
    return target ? target->deviceContext() : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    // The context belongs to its window: there is nothing to give back.
    return dc ? 1 : 0;
}
