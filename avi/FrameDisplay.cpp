// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the current frame into the display panel, and the palette messages.
#include "app/Unit1.h"

namespace {

// Half of a size, truncated toward zero. Each size is halved on its own, so a centred offset is
// half(panel) - half(frame).
std::int32_t half(std::int32_t n) {
    return static_cast<std::int32_t>(n / 2.0);
}

} // namespace

void TExtractWnd::DisplayPaint(vcl::TObject*) {
    if (!FileLoaded)
        return;
    if (Playing)
        return;

    std::int32_t x = 0, y = 0, width = Display->Width(), height = Display->Height();
    if (!FitToView) {
        width = static_cast<std::int32_t>(FileInfo.dwWidth);
        height = static_cast<std::int32_t>(FileInfo.dwHeight);
        x = half(Display->Width()) - half(width);
        y = half(Display->Height()) - half(height);
    }
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;

    if (DrawDibHandle == 0)
        return;
    // A frame the reader could not supply shows the panel's own colour where a frame goes, not
    // the picture of the frame drawn before it.
    if (!CurrentDib) {
        Display->Canvas()->Brush()->SetColor(Display->Color());
        Display->Canvas()->Brush()->SetStyle(vcl::TBrushStyle::bsSolid);
        Display->Canvas()->FillRect(vcl::Rect(x, y, x + width, y + height));
        return;
    }
    DrawDibDraw(DrawDibHandle, Display->Canvas()->Handle(), static_cast<INT16>(x),
                static_cast<INT16>(y), static_cast<INT16>(width), static_cast<INT16>(height),
                CurrentDib, nullptr, 0, 0, -1, -1, DDF_BACKGROUNDPAL | DDF_NOTKEYFRAME);
}

void TExtractWnd::DisplayResize(vcl::TObject*) {
    if (FitToView) {
        DestWidth = Display->Width();
        DestHeight = Display->Height();
    } else {
        DestWidth = static_cast<std::int32_t>(FileInfo.dwWidth);
        DestHeight = static_cast<std::int32_t>(FileInfo.dwHeight);
    }
    // The playback device's convention: the last two fields carry the extent.
    RECT rect{static_cast<INT16>(half(Display->Width()) - half(DestWidth)),
              static_cast<INT16>(half(Display->Height()) - half(DestHeight)),
              static_cast<INT16>(DestWidth), static_cast<INT16>(DestHeight)};
    if (rect.left <= 0)
        rect.left = 0;
    if (rect.top <= 0)
        rect.top = 0;
    MciPutDestination(rect);
}

void TExtractWnd::WMQueryNewPalette(vcl::TMessage& Message) {
    TForm::Dispatch(Message);
    if (Playing)
        return;
    DrawDibRealize(DrawDibHandle, Display->Canvas()->Handle(), false);
    DisplayPaint(this);
}

void TExtractWnd::WMPaletteChanged(vcl::TMessage& Message) {
    TForm::Dispatch(Message);
    DisplayPaint(this);
}
