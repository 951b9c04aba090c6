// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ExtCtrls.h"

#include <QFontMetrics>
#include <QPainter>

namespace vcl {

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
void frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(bottomRight);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

void bevel(QPainter& p, QRect& r, TPanelBevel kind, int width) {
    if (kind == bvNone)
        return;
    const QColor light = toQColor(clBtnHighlight);
    const QColor dark = toQColor(clBtnShadow);
    if (kind == bvRaised)
        frame3D(p, r, light, dark, width);
    else
        frame3D(p, r, dark, light, width);
}

} // namespace

void TCustomPanel::Paint() {
    win::DeviceContext* dc = Canvas()->Handle();
    const QRect client(0, 0, ClientWidth(), ClientHeight());
    dc->paint(client, [&](QPainter& p) {
        QRect r = client;
        p.fillRect(r, toQColor(Color()));
        bevel(p, r, m_bevelOuter, m_bevelWidth);
        r.adjust(BorderWidth(), BorderWidth(), -BorderWidth(), -BorderWidth());
        bevel(p, r, m_bevelInner, m_bevelWidth);
        if (Caption().empty())
            return;
        const QFont font = Font()->toQFont();
        p.setFont(font);
        p.setPen(toQColor(Font()->Color()));
        int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        flags |= m_alignment == taLeftJustify    ? Qt::AlignLeft
                 : m_alignment == taRightJustify ? Qt::AlignRight
                                                 : Qt::AlignHCenter;
        p.drawText(r, flags, QString::fromStdString(Caption()));
    });
}

} // namespace vcl
