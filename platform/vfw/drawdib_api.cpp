// SPDX-License-Identifier: GPL-3.0-or-later
// The DrawDib calls: HDRAWDIB handles, from the platform's handle table, over DrawDib contexts.
// No exception leaves these functions.
#include "platform/vfw/ApiGuard.h"
#include "platform/vfw/DrawDibContext.h"
#include "platform/win/HandleTable.h"

namespace {

win::HandleTable& table() {
    return win::HandleTable::instance();
}

// The context behind `hdd`, or null when it is not a live DrawDib handle.
std::shared_ptr<vfw::DrawDibContext> context(HDRAWDIB hdd) {
    return table().find<vfw::DrawDibContext>(hdd);
}

} // namespace

HDRAWDIB DrawDibOpen() {
    return vfw::guardedValue(HDRAWDIB{0}, [] {
        // The program keeps its handle in 16 bits.
        const auto handle = table().add<vfw::DrawDibContext>(
            std::make_shared<vfw::DrawDibContext>(), win::HandleWidth::Narrow);
        return static_cast<HDRAWDIB>(handle);
    });
}

BOOL DrawDibClose(HDRAWDIB hdd) {
    return vfw::guardedValue(
        FALSE, [&] { return table().release<vfw::DrawDibContext>(hdd) ? TRUE : FALSE; });
}

BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst,
                 LPBITMAPINFOHEADER lpbi, void* lpBits, int xSrc, int ySrc, int dxSrc, int dySrc,
                 UINT wFlags) {
    return vfw::guardedValue(FALSE, [&] {
        const auto drawDib = context(hdd);
        return drawDib && drawDib->draw(hdc, win::Rect(xDst, yDst, dxDst, dyDst), lpbi, lpBits,
                                        win::Rect(xSrc, ySrc, dxSrc, dySrc), wFlags)
                   ? TRUE
                   : FALSE;
    });
}

UINT DrawDibRealize(HDRAWDIB hdd, HDC hdc, BOOL fBackground) {
    return vfw::guardedValue(0u, [&] {
        const auto drawDib = context(hdd);
        return drawDib ? drawDib->realize(hdc, fBackground != FALSE) : 0u;
    });
}

HPALETTE DrawDibGetPalette(HDRAWDIB hdd) {
    return vfw::guardedValue(HPALETTE{nullptr}, [&] {
        // The palette belongs to the context, which the handle keeps until the close.
        const auto drawDib = context(hdd);
        return drawDib ? drawDib->palette() : nullptr;
    });
}
