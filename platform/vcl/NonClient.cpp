// SPDX-License-Identifier: GPL-3.0-or-later
// The non-client frame of child windows: its width by style, its drawing, the default hit
// codes, and the mouse handling that moves and sizes a window by its caption and frame.
#include "platform/vcl/Controls.h"

namespace vcl {

namespace {

// Corners of a sizing frame reach this far along the edges.
constexpr int kCornerSize = 16;

// Relies on the eight sizing codes being consecutive, from HTLEFT to HTBOTTOMRIGHT. HTBORDER lies
// outside the range, so a fixed frame cannot start a sizing drag.
bool isSizingCode(LONG hit) {
    return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
}

TCursor cursorFor(LONG hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return crSizeWE;
    case HTTOP:
    case HTBOTTOM:
        return crSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return crSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return crSizeNESW;
    default:
        return crArrow;
    }
}

// Looks at the button bits alone: Shift or Ctrl held without a button still counts as no button.
bool noButtonHeld(TShiftState shift) {
    return (shift & (ssLeft | ssRight | ssMiddle)) == 0;
}

} // namespace

// The one source of the frame's thickness: painting, hit testing and client coordinates all build
// on it, so they must change together. The styles are tried in order and the first match sets the
// width; a client edge adds 2 to that. A window without a parent has no frame here, whatever its
// styles.
int TWinControl::frameWidth() const {
    if (!Parent())
        return 0;
    int width = 0;
    if (m_style & WS_THICKFRAME)
        width = GetSystemMetrics(SM_CXFRAME);
    else if (m_exStyle & WS_EX_DLGMODALFRAME)
        width = GetSystemMetrics(SM_CXDLGFRAME);
    else if (m_style & WS_BORDER)
        width = GetSystemMetrics(SM_CXBORDER);
    if (m_exStyle & WS_EX_CLIENTEDGE)
        width += 2;
    return width;
}

TPoint TWinControl::clientOffset() const {
    const int fw = frameWidth();
    return {fw, fw};
}

// Counts the frame on both sides: a frame of 4 pixels takes 8 from the width and 8 from the
// height.
TSize TWinControl::nonClientExtent() const {
    const int fw = frameWidth();
    return {2 * fw, 2 * fw};
}

void TWinControl::paintNonClient(win::Painter& painter) {
    const int fw = frameWidth();
    if (fw == 0)
        return;
    const int w = Width();
    const int h = Height();
    const std::uint32_t black = toArgb(clWindowFrame);
    int inset = 0;
    // Draws a one-pixel rectangle and steps inward, so each call starts where the last one ended.
    // The inset left at the end tells the client edge where to begin.
    auto ring = [&](std::uint32_t color) {
        painter.frameRect({inset, inset, w - 2 * inset, h - 2 * inset}, color);
        ++inset;
    };
    if (m_style & WS_THICKFRAME) {
        // A black outline, the border colour, and a black line around the client area.
        ring(black);
        // Stops one pixel short to leave room for the inner black line. With a frame width of 4,
        // the outline is at inset 0, the border colour at 1 and 2, and the black line at 3.
        while (inset < fw - 1)
            ring(toArgb(clActiveBorder));
        ring(black);
    } else if (m_exStyle & WS_EX_DLGMODALFRAME) {
        ring(black);
        ring(toArgb(clBtnHighlight));
        while (inset < fw)
            ring(toArgb(clBtnFace));
    } else if (m_style & WS_BORDER) {
        ring(black);
    }
    if (m_exStyle & WS_EX_CLIENTEDGE) {
        // Shadow above and left, highlight below and right, just inside the rings.
        const int left = inset;
        const int top = inset;
        const int right = w - 2 - inset;
        const int bottom = h - 2 - inset;
        painter.drawLine({left, top}, {right, top}, toArgb(clBtnShadow));
        painter.drawLine({left, top}, {left, bottom}, toArgb(clBtnShadow));
        painter.drawLine({left, bottom}, {right, bottom}, toArgb(clBtnHighlight));
        painter.drawLine({right, top}, {right, bottom}, toArgb(clBtnHighlight));
    }
}

// Takes a point relative to the window's outer corner. It never returns HTCAPTION, so a drag by
// the caption needs that answer to come from somewhere else, such as a handler of WM_NCHITTEST.
LONG TWinControl::hitTestAt(TPoint point) {
    const int x = point.X;
    const int y = point.Y;
    const int w = Width();
    const int h = Height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return HTNOWHERE;
    const int fw = frameWidth();
    // Tested before the corners, so the corner reach counts only for points on the frame itself.
    if (x >= fw && y >= fw && x < w - fw && y < h - fw)
        return HTCLIENT;
    if (!(m_style & WS_THICKFRAME))
        return HTBORDER;
    // In a window 200 by 100 with a frame of 4, the point (2, 10) is HTTOPLEFT as 10 is below 16,
    // while (2, 50) is HTLEFT. In a window under 32 pixels wide or high the corners overlap, and
    // the left or top one wins.
    const bool left = x < kCornerSize;
    const bool right = x >= w - kCornerSize;
    const bool top = y < kCornerSize;
    const bool bottom = y >= h - kCornerSize;
    if (x < fw)
        return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    if (x >= w - fw)
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    if (y < fw)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
}

void TWinControl::DefaultHandler(TMessage& message) {
    if (message.Msg == WM_NCHITTEST) {
        const auto view = messageView<TWMNCHitTest>(message);
        // The message carries screen coordinates, read as signed 16-bit values so that points left
        // of or above the origin stay negative. They become window coordinates before the test.
        message.Result = hitTestAt(nativeWindow().fromScreen({view.XPos, view.YPos}));
        return;
    }
    TControl::DefaultHandler(message);
}

void TControl::mousePressed(const MouseInput& input) {
    const TPoint pos = input.position;
    const TPoint global = input.screen;
    LONG hit = HTCLIENT;
    // A windowed control is asked by message, so a message handler can change the answer. Other
    // controls are tested directly, with the position relative to themselves.
    if (dynamic_cast<TWinControl*>(this))
        hit = Perform(WM_NCHITTEST, 0, MAKELONG(global.X, global.Y));
    else
        hit = hitTestAt(pos);

    if (hit == HTCLIENT) {
        const TPoint offset = clientOffset();
        clientButtonDown(input.button, input.shift, pos.X - offset.X, pos.Y - offset.Y);
        return;
    }
    // Records where the drag began; mouseMoved works from these values until the left button is
    // released. Other presses outside the client area do nothing here.
    if (input.button == mbLeft && (hit == HTCAPTION || isSizingCode(hit))) {
        m_dragHit = hit;
        m_dragStartGlobal = global;
        m_dragStartBounds = BoundsRect();
    }
}

void TControl::mouseReleased(const MouseInput& input) {
    // While a drag runs, releases belong to it: the left one ends it, the others are dropped, and
    // none reaches MouseUp.
    if (m_dragHit != HTNOWHERE) {
        if (input.button == mbLeft)
            m_dragHit = HTNOWHERE;
        return;
    }
    const TPoint offset = clientOffset();
    clientButtonUp(input.button, input.shift, noButtonHeld(input.shift),
                   input.position.X - offset.X, input.position.Y - offset.Y);
}

void TControl::clientButtonDown(TMouseButton button, TShiftState shift, int x, int y) {
    m_clientPressed = true;
    MouseDown(button, shift, x, y);
}

void TControl::clientButtonUp(TMouseButton button, TShiftState shift, bool lastButton, int x,
                              int y) {
    // A release counts only after a press in the client area, so one whose press landed on the
    // frame is ignored.
    if (!m_clientPressed)
        return;
    // The press lasts until no button is held. With left and right both down, the first release
    // leaves the flag set, so the second is still reported.
    if (lastButton)
        m_clientPressed = false;
    // Click runs before MouseUp, and only if the left button is released inside the client area.
    // With a client width of 100, x from 0 to 99 counts.
    if (button == mbLeft && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight())
        Click();
    MouseUp(button, shift, x, y);
}

namespace {
TShiftState keyState(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT)
        shift |= ssShift;
    if (keys & MK_CONTROL)
        shift |= ssCtrl;
    if (keys & MK_LBUTTON)
        shift |= ssLeft;
    if (keys & MK_RBUTTON)
        shift |= ssRight;
    if (keys & MK_MBUTTON)
        shift |= ssMiddle;
    return shift;
}

int lowSigned(LPARAM value) {
    // The cast restores the sign: a low word of 0xFFFB is -5, where the unsigned word would give
    // 65531.
    return static_cast<std::int16_t>(LOWORD(value));
}

int highSigned(LPARAM value) {
    return static_cast<std::int16_t>(HIWORD(value));
}
} // namespace

// A disabled control takes no press, as it hears no mouse; a release always ends a press.
void TControl::WMLButtonDown(TMessage& message) {
    if (Enabled())
        clientButtonDown(mbLeft, keyState(message.WParam), lowSigned(message.LParam),
                         highSigned(message.LParam));
    message.Result = 0;
}

void TControl::WMLButtonUp(TMessage& message) {
    // The key mask names the buttons still held, so this is the last release only when none of the
    // three bits is set.
    clientButtonUp(mbLeft, keyState(message.WParam),
                   !(message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)),
                   lowSigned(message.LParam), highSigned(message.LParam));
    message.Result = 0;
}

void TControl::mouseMoved(const MouseInput& input) {
    const TPoint global = input.screen;
    if (m_dragHit != HTNOWHERE) {
        // Measured from the start of the drag, not from the last move, so stopping at the minimum
        // size builds up no error. Screen coordinates are needed because the window moves under
        // the pointer.
        const int dx = global.X - m_dragStartGlobal.X;
        const int dy = global.Y - m_dragStartGlobal.Y;
        const TRect b = m_dragStartBounds;
        const int minimum = nonClientExtent().cx;
        int left = b.Left, top = b.Top, right = b.Right, bottom = b.Bottom;
        if (m_dragHit == HTCAPTION) {
            SetBounds(left + dx, top + dy, b.width(), b.height());
            return;
        }
        // A corner code matches one horizontal and one vertical test, so two edges move. Each edge
        // stops at the minimum distance from the opposite one: with left 100, right 200, minimum 8
        // and dx 150, left becomes 192 rather than 250.
        if (m_dragHit == HTLEFT || m_dragHit == HTTOPLEFT || m_dragHit == HTBOTTOMLEFT)
            left = std::min(left + dx, right - minimum);
        if (m_dragHit == HTRIGHT || m_dragHit == HTTOPRIGHT || m_dragHit == HTBOTTOMRIGHT)
            right = std::max(right + dx, left + minimum);
        if (m_dragHit == HTTOP || m_dragHit == HTTOPLEFT || m_dragHit == HTTOPRIGHT)
            top = std::min(top + dy, bottom - minimum);
        if (m_dragHit == HTBOTTOM || m_dragHit == HTBOTTOMLEFT || m_dragHit == HTBOTTOMRIGHT)
            bottom = std::max(bottom + dy, top + minimum);
        SetBounds(left, top, right - left, bottom - top);
        return;
    }
    // The cursor is left alone while a button is held, so it does not change in the middle of a
    // press.
    if (noButtonHeld(input.shift)) {
        LONG hit = HTCLIENT;
        if (dynamic_cast<TWinControl*>(this))
            hit = Perform(WM_NCHITTEST, 0, MAKELONG(global.X, global.Y));
        m_window->setCursor(hit == HTCLIENT ? m_cursor : cursorFor(hit));
    }
    const TPoint offset = clientOffset();
    MouseMove(input.shift, input.position.X - offset.X, input.position.Y - offset.Y);
}

void TControl::mouseDoubleClicked(const MouseInput& input) {
    // The second press of a double click is a press too, as the message sequence has it.
    mousePressed(input);
    // The press above sets the flag when it lands in the client area, so MouseDown comes before
    // DblClick.
    if (m_clientPressed && input.button == mbLeft)
        DblClick();
}

} // namespace vcl
