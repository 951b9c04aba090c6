// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ExtCtrls.h"

namespace vcl {

// Draws a panel as a filled rectangle with an outer bevel, a border gap, an inner bevel and a
// one-line caption, each inside the one before. The bevel settings also decide how much room
// AdjustClientRect leaves for the children, so their setters realign as well as repaint. The
// border style is different: it becomes a window style in CreateParams, so a change takes effect
// by recreating the window.
TCustomPanel::TCustomPanel(TComponent* owner)
    : TWinControl(owner) {
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel bevel) {
    m_bevelInner = bevel;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel bevel) {
    m_bevelOuter = bevel;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int width) {
    m_bevelWidth = width;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
    // Setting the same style again must not cost a new window.
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    RecreateWnd();
}

void TCustomPanel::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    if (m_borderStyle == TBorderStyle::bsSingle)
        params.Style |= WS_BORDER;
}

// Takes one bevel width per visible bevel from each side, after the base class has made its own
// adjustment. With both bevels shown at width 2, each side loses 4 pixels.
void TCustomPanel::AdjustClientRect(TRect& rect) const {
    TWinControl::AdjustClientRect(rect);
    int bevel = 0;
    if (m_bevelOuter != bvNone)
        bevel += m_bevelWidth;
    if (m_bevelInner != bvNone)
        bevel += m_bevelWidth;
    rect.Left += bevel;
    rect.Top += bevel;
    rect.Right -= bevel;
    rect.Bottom -= bevel;
}

namespace {

// A 3-D frame `width` pixels wide just inside `r`, which then shrinks by it.
void frame3D(win::Painter& p, win::Rect& r, std::uint32_t topLeft, std::uint32_t bottomRight,
             int width) {
    for (int i = 0; i < width; ++i) {
        const int right = r.right() - 1;
        const int bottom = r.bottom() - 1;
        p.drawLine({r.left(), r.top()}, {right, r.top()}, topLeft);
        p.drawLine({r.left(), r.top()}, {r.left(), bottom}, topLeft);
        p.drawLine({right, r.top()}, {right, bottom}, bottomRight);
        p.drawLine({r.left(), bottom}, {right, bottom}, bottomRight);
        // Moves in by one pixel on every side for the next line. A width of 2 turns a rectangle of
        // 185 by 41 into one of 181 by 37.
        r = {r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    }
}

void bevel(win::Painter& p, win::Rect& r, TPanelBevel kind, int width) {
    // Leaves the rectangle as it was, so a missing bevel takes no space.
    if (kind == bvNone)
        return;
    const std::uint32_t light = toArgb(clBtnHighlight);
    const std::uint32_t dark = toArgb(clBtnShadow);
    // Light above and left looks raised; any other kind swaps the two colours and looks sunken.
    if (kind == bvRaised)
        frame3D(p, r, light, dark, width);
    else
        frame3D(p, r, dark, light, width);
}

} // namespace

void TCustomPanel::Paint() {
    win::DeviceContext* dc = Canvas()->Handle();
    const win::Rect client(0, 0, ClientWidth(), ClientHeight());
    dc->paint(client, [&](win::Painter& p) {
        win::Rect r = client;
        p.fillRect(r, toArgb(Color()));
        // The order of these steps is the layout: each one shrinks the rectangle that the next one
        // uses, and the caption gets what is left.
        bevel(p, r, m_bevelOuter, m_bevelWidth);
        const int border = BorderWidth();
        r = {r.x + border, r.y + border, r.width - 2 * border, r.height - 2 * border};
        bevel(p, r, m_bevelInner, m_bevelWidth);
        if (Caption().empty())
            return;
        // DT_VCENTER has an effect only together with DT_SINGLELINE.
        UINT format = DT_VCENTER | DT_SINGLELINE;
        format |= m_alignment == taLeftJustify    ? DT_LEFT
                  : m_alignment == taRightJustify ? DT_RIGHT
                                                  : DT_CENTER;
        p.drawText(r, Caption(), Font()->toFont(), toArgb(Font()->Color()), format);
    });
}

} // namespace vcl
