// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Buttons.h"

#include <QFontMetrics>
#include <QPainter>

namespace vcl {

TBitBtn::TBitBtn(TComponent* owner)
    : TWinControl(owner) {
    SetBounds(0, 0, 89, 33);
    SetTabStop(true);
    m_glyph.OnChange = [this](TObject*) {
        Invalidate();
    };
}

void TBitBtn::SetGlyph(const TBitmap& glyph) {
    m_glyph.setImage(glyph.image());
}

void TBitBtn::SetNumGlyphs(int count) {
    m_numGlyphs = std::clamp(count, 1, 4);
    Invalidate();
}

void TBitBtn::SetStyle(TButtonStyle style) {
    m_style = style;
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout layout) {
    m_layout = layout;
    Invalidate();
}

void TBitBtn::SetMargin(int margin) {
    m_margin = margin;
    Invalidate();
}

void TBitBtn::SetSpacing(int spacing) {
    m_spacing = spacing;
    Invalidate();
}

void TBitBtn::Click() {
    TWinControl::Click();
}

void TBitBtn::doAccessibleAction(AccessibleAction action) {
    if (action != AccessibleAction::Press || !Enabled())
        return;
    const HWND window = Handle();
    const LPARAM middle = MAKELONG(ClientWidth() / 2, ClientHeight() / 2);
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessage(window, WM_LBUTTONUP, 0, middle);
}

void TBitBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        m_pressed = true;
        m_mouseInside = true;
        if (CanFocus())
            SetFocus();
        Repaint();
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TBitBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && m_pressed) {
        m_pressed = false;
        Repaint();
    }
    TWinControl::MouseUp(button, shift, x, y);
}

void TBitBtn::MouseMove(TShiftState shift, int x, int y) {
    if (m_pressed) {
        const bool inside = x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
        if (inside != m_mouseInside) {
            m_mouseInside = inside;
            Repaint();
        }
    }
    TWinControl::MouseMove(shift, x, y);
}

void TBitBtn::focusChanged(bool focused) {
    if (!focused)
        m_spaceDown = false;
    Invalidate();
}

// Space presses the focused button and its release clicks it; the focus leaving first, or
// Escape meanwhile, lets it go without a click.
bool TBitBtn::keyInput(const KeyInput& key) {
    if (key.key == KeyCode::Escape && key.press && m_spaceDown) {
        m_spaceDown = false;
        Repaint();
        return true;
    }
    if (key.key != KeyCode::Space || key.modified)
        return false;
    if (key.autoRepeat)
        return true;
    if (key.press) {
        m_spaceDown = true;
        Repaint();
    } else if (m_spaceDown) {
        m_spaceDown = false;
        Repaint();
        Click();
    }
    return true;
}

QImage TBitBtn::glyphImage(int index) const {
    const QImage& all = m_glyph.image();
    if (all.isNull())
        return {};
    const int w = all.width() / m_numGlyphs;
    const QImage cell = all.copy(index * w, 0, w, all.height());
    // The bottom-left pixel's colour is transparent.
    QImage out = cell.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = cell.pixel(0, cell.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
    return out;
}

namespace {

// The greyed look of a glyph: its shape embossed in highlight and shadow.
QImage greyed(const QImage& glyph) {
    QImage out(glyph.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QRgb light = toQColor(clBtnHighlight).rgb();
    const QRgb dark = toQColor(clBtnShadow).rgb();
    auto dim = [](QRgb p) {
        return qAlpha(p) != 0 && qGray(p) < 192;
    };
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (dim(glyph.pixel(x, y))) {
                if (x + 1 < out.width() && y + 1 < out.height())
                    out.setPixel(x + 1, y + 1, light);
            }
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (dim(glyph.pixel(x, y)))
                out.setPixel(x, y, dark);
    return out;
}

} // namespace

void TBitBtn::Paint() {
    const bool down = Down();
    const bool win31 = m_style == TButtonStyle::bsWin31;
    const QRect all(0, 0, ClientWidth(), ClientHeight());
    QImage glyph;
    if (!Enabled() && m_numGlyphs >= 2)
        glyph = glyphImage(1);
    else if (!Enabled())
        glyph = greyed(glyphImage(0));
    else if (down && m_numGlyphs >= 3)
        glyph = glyphImage(2);
    else
        glyph = glyphImage(0);

    Canvas()->Handle()->paint(all, [&](QPainter& p) {
        const QColor face = toQColor(clBtnFace);
        const QColor light = toQColor(clBtnHighlight);
        const QColor shadow = toQColor(clBtnShadow);
        const QColor black = toQColor(clWindowFrame);
        p.fillRect(all, face);
        QRect r = all;
        auto line = [&](int x1, int y1, int x2, int y2, const QColor& c) {
            p.setPen(c);
            p.drawLine(x1, y1, x2, y2);
        };
        if (win31) {
            // A black outline with the corner pixels left out, then a double bevel.
            line(r.left() + 1, r.top(), r.right() - 1, r.top(), black);
            line(r.left() + 1, r.bottom(), r.right() - 1, r.bottom(), black);
            line(r.left(), r.top() + 1, r.left(), r.bottom() - 1, black);
            line(r.right(), r.top() + 1, r.right(), r.bottom() - 1, black);
            if (Focused() || m_default) {
                p.setPen(black);
                p.drawRect(r.adjusted(1, 1, -2, -2));
                r.adjust(1, 1, -1, -1);
            }
            r.adjust(1, 1, -1, -1);
            if (down) {
                line(r.left(), r.top(), r.right(), r.top(), shadow);
                line(r.left(), r.top(), r.left(), r.bottom(), shadow);
            } else {
                for (int i = 0; i < 2; ++i) {
                    line(r.left() + i, r.top() + i, r.right() - i, r.top() + i, light);
                    line(r.left() + i, r.top() + i, r.left() + i, r.bottom() - i, light);
                    line(r.right() - i, r.top() + i, r.right() - i, r.bottom() - i, shadow);
                    line(r.left() + i, r.bottom() - i, r.right() - i, r.bottom() - i, shadow);
                }
            }
        } else {
            const QColor dark = black;
            if (down) {
                line(r.left(), r.top(), r.right(), r.top(), dark);
                line(r.left(), r.top(), r.left(), r.bottom(), dark);
                line(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1, shadow);
                line(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1, shadow);
                line(r.right(), r.top(), r.right(), r.bottom(), light);
                line(r.left(), r.bottom(), r.right(), r.bottom(), light);
            } else {
                line(r.left(), r.top(), r.right(), r.top(), light);
                line(r.left(), r.top(), r.left(), r.bottom(), light);
                line(r.right(), r.top(), r.right(), r.bottom(), dark);
                line(r.left(), r.bottom(), r.right(), r.bottom(), dark);
                line(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1, shadow);
                line(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1, shadow);
            }
        }

        // Glyph and caption, centred together (or from the margin), in the layout's order.
        const QFont font = Font()->toQFont();
        const QFontMetrics metrics(font);
        const QString text = QString::fromStdString(Caption());
        const QSize textSize = text.isEmpty() ? QSize() : metrics.size(Qt::TextSingleLine, text);
        const QSize glyphSize = glyph.isNull() ? QSize() : glyph.size();
        const bool horizontal = m_layout == blGlyphLeft || m_layout == blGlyphRight;
        const int gap = !glyph.isNull() && !text.isEmpty() ? m_spacing : 0;
        const int total = horizontal ? glyphSize.width() + gap + textSize.width()
                                     : glyphSize.height() + gap + textSize.height();
        const int span = horizontal ? all.width() : all.height();
        int start = m_margin >= 0 ? m_margin : (span - total) / 2;
        if (m_layout == blGlyphRight || m_layout == blGlyphBottom)
            start = m_margin >= 0 ? span - m_margin - total : start;
        const QPoint shift = down ? QPoint(1, 1) : QPoint();
        QPoint glyphAt, textAt;
        if (horizontal) {
            const int gy = (all.height() - glyphSize.height()) / 2;
            const int ty = (all.height() - textSize.height()) / 2;
            if (m_layout == blGlyphLeft) {
                glyphAt = {start, gy};
                textAt = {start + glyphSize.width() + gap, ty};
            } else {
                textAt = {start, ty};
                glyphAt = {start + textSize.width() + gap, gy};
            }
        } else {
            const int gx = (all.width() - glyphSize.width()) / 2;
            const int tx = (all.width() - textSize.width()) / 2;
            if (m_layout == blGlyphTop) {
                glyphAt = {gx, start};
                textAt = {tx, start + glyphSize.height() + gap};
            } else {
                textAt = {tx, start};
                glyphAt = {gx, start + textSize.height() + gap};
            }
        }
        if (!glyph.isNull())
            p.drawImage(glyphAt + shift, glyph);
        // The focus mark: a dotted rectangle inside the bevels.
        if (Focused()) {
            QPen dotted(black, 0);
            dotted.setDashPattern({1, 1});
            p.setPen(dotted);
            p.setBrush(Qt::NoBrush);
            p.drawRect(
                all.adjusted(win31 ? 4 : 3, win31 ? 4 : 3, win31 ? -5 : -4, win31 ? -5 : -4));
        }
        if (!text.isEmpty()) {
            p.setFont(font);
            const QRect tr(textAt + shift, textSize);
            if (!Enabled()) {
                p.setPen(light);
                p.drawText(tr.translated(1, 1), Qt::AlignCenter | Qt::TextShowMnemonic, text);
            }
            p.setPen(Enabled() ? toQColor(Font()->Color()) : shadow);
            p.drawText(tr, Qt::AlignCenter | Qt::TextShowMnemonic, text);
        }
    });
}

} // namespace vcl
