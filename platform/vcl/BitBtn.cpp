// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Buttons.h"

#include <algorithm>

namespace vcl {

// A push button with a glyph and a caption, drawn wholly by Paint(). The mouse and key handlers
// keep the press in m_pressed, m_mouseInside and m_spaceDown and repaint, and Paint() asks Down()
// whether to draw the sunken look. The space bar's release calls Click() from here, while the
// mouse handlers finish by passing the event on to TWinControl. The glyph may be a strip of equal
// cells, from which Paint() takes the one for the current state.
TBitBtn::TBitBtn(TComponent* owner)
    : TWinControl(owner) {
    SetBounds(0, 0, 89, 33);
    SetTabStop(true);
    // SetGlyph() does not invalidate by itself; it relies on the glyph reporting its change here.
    m_glyph.OnChange = [this](TObject*) {
        Invalidate();
    };
}

void TBitBtn::SetGlyph(const TBitmap& glyph) {
    m_glyph.setImage(glyph.image());
}

void TBitBtn::SetNumGlyphs(int count) {
    // At least 1, because glyphImage() divides the strip's width by it.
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

// A negative margin centres the content; from 0 up it is the distance from the edge on the glyph's
// side.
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
    // The middle lies inside the client area, so the release counts as over the button: 89 by 33
    // gives 44, 16.
    const LPARAM middle = MAKELONG(ClientWidth() / 2, ClientHeight() / 2);
    // Posted as a mouse press and release, so the action takes the same way as a real click and
    // runs after this call has returned.
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessage(window, WM_LBUTTONUP, 0, middle);
}

void TBitBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        m_pressed = true;
        // A press starts inside; MouseMove() keeps this up to date while the button is held.
        m_mouseInside = true;
        if (CanFocus())
            SetFocus();
        Repaint();
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TBitBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && m_pressed) {
        // Cleared and redrawn before the inherited handler, so that whatever it runs finds the
        // press over.
        m_pressed = false;
        Repaint();
    }
    TWinControl::MouseUp(button, shift, x, y);
}

void TBitBtn::MouseMove(TShiftState shift, int x, int y) {
    if (m_pressed) {
        // Right and bottom edges are exclusive: with a width of 89, x = 88 is inside and 89
        // outside. Only a crossing repaints.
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
    // Gaining and losing the focus both change the dotted mark and, in the bsWin31 style, the
    // second black frame.
    Invalidate();
}

// Space presses the focused button and its release clicks it; the focus leaving first, or
// Escape meanwhile, lets it go without a click.
bool TBitBtn::keyInput(const KeyInput& key) {
    // Escape is taken only while the space bar holds the button down; otherwise the next test
    // returns false and leaves it to others.
    if (key.key == KeyCode::Escape && key.press && m_spaceDown) {
        m_spaceDown = false;
        Repaint();
        return true;
    }
    if (key.key != KeyCode::Space || key.modified)
        return false;
    // Repeats are consumed without effect, so a held space bar gives one press.
    if (key.autoRepeat)
        return true;
    if (key.press) {
        m_spaceDown = true;
        Repaint();
    } else if (m_spaceDown) {
        // The press is ended and redrawn before Click(), so its handler finds the button released.
        // A release without a press is consumed but clicks nothing.
        m_spaceDown = false;
        Repaint();
        Click();
    }
    return true;
}

win::Image TBitBtn::glyphImage(int index) const {
    const win::Image& all = m_glyph.image();
    if (all.isNull())
        return {};
    // A strip 38 wide with 2 glyphs has cells of 19, and index 1 starts at x = 19.
    const int w = all.width() / m_numGlyphs;
    const win::Image cell = all.copy({index * w, 0, w, all.height()});
    if (cell.isNull())
        return {};
    // The bottom-left pixel's colour is transparent.
    win::Image out(cell.width(), cell.height(), win::ImageFormat::Argb32);
    // Alpha is forced to opaque here and below, so only the colours are compared. The key comes
    // from this cell, not from the whole strip.
    const std::uint32_t key = cell.pixel(0, cell.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const std::uint32_t pixel = cell.pixel(x, y) | 0xFF000000u;
            out.setPixel(x, y, pixel == key ? 0 : pixel);
        }
    return out;
}

namespace {

// The greyed look of a glyph: its shape embossed in highlight and shadow.
win::Image greyed(const win::Image& glyph) {
    win::Image out(glyph.width(), glyph.height(), win::ImageFormat::Argb32);
    const std::uint32_t light = toArgb(clBtnHighlight);
    const std::uint32_t dark = toArgb(clBtnShadow);
    // The weights add up to 32, so grey stays within 0 to 255. Pure red gives 255 * 11 / 32 = 87
    // and counts as part of the shape; a grey of 192 or lighter does not, nor does a transparent
    // pixel.
    auto dim = [](std::uint32_t p) {
        const std::uint32_t grey =
            ((p >> 16 & 0xFF) * 11 + (p >> 8 & 0xFF) * 16 + (p & 0xFF) * 5) / 32;
        return (p >> 24) != 0 && grey < 192;
    };
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (dim(glyph.pixel(x, y))) {
                // The highlight is moved one pixel right and down, and dropped where that would
                // leave the image.
                if (x + 1 < out.width() && y + 1 < out.height())
                    out.setPixel(x + 1, y + 1, light);
            }
    // The shadow is drawn second and covers the highlight where they overlap, which leaves a light
    // rim at the lower right.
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
    const win::Rect all(0, 0, ClientWidth(), ClientHeight());
    win::Image glyph;
    // Cell 1 is the disabled look and cell 2 the pressed one, each used only if the strip has it.
    // Disabled is tested first, and without a cell of its own it is made from cell 0.
    if (!Enabled() && m_numGlyphs >= 2)
        glyph = glyphImage(1);
    else if (!Enabled())
        glyph = greyed(glyphImage(0));
    else if (down && m_numGlyphs >= 3)
        glyph = glyphImage(2);
    else
        glyph = glyphImage(0);

    Canvas()->Handle()->paint(all, [&](win::Painter& p) {
        const std::uint32_t face = toArgb(clBtnFace);
        const std::uint32_t light = toArgb(clBtnHighlight);
        const std::uint32_t shadow = toArgb(clBtnShadow);
        const std::uint32_t black = toArgb(clWindowFrame);
        p.fillRect(all, face);
        // The rectangle inside the bevels drawn so far, by its outermost pixels.
        int left = 0;
        int top = 0;
        int right = all.width - 1;
        int bottom = all.height - 1;
        const auto inset = [&] {
            ++left;
            ++top;
            --right;
            --bottom;
        };
        auto line = [&](int x1, int y1, int x2, int y2, std::uint32_t c) {
            p.drawLine({x1, y1}, {x2, y2}, c);
        };
        if (win31) {
            // A black outline with the corner pixels left out, then a double bevel.
            line(left + 1, top, right - 1, top, black);
            line(left + 1, bottom, right - 1, bottom, black);
            line(left, top + 1, left, bottom - 1, black);
            line(right, top + 1, right, bottom - 1, black);
            // The extra frame takes one more pixel, so the bevel moves inwards: at a width of 89,
            // left and right go from 0 and 88 to 2 and 86 instead of 1 and 87.
            if (Focused() || m_default) {
                p.frameRect({1, 1, all.width - 2, all.height - 2}, black);
                inset();
            }
            inset();
            if (down) {
                line(left, top, right, top, shadow);
                line(left, top, left, bottom, shadow);
            } else {
                // Two nested rings, one pixel apart. Shadow is drawn after light and so takes the
                // corners they share.
                for (int i = 0; i < 2; ++i) {
                    line(left + i, top + i, right - i, top + i, light);
                    line(left + i, top + i, left + i, bottom - i, light);
                    line(right - i, top + i, right - i, bottom - i, shadow);
                    line(left + i, bottom - i, right - i, bottom - i, shadow);
                }
            }
        } else {
            const std::uint32_t dark = black;
            // This style draws two rings at the very edge without an inset, and m_default does not
            // change it.
            if (down) {
                line(left, top, right, top, dark);
                line(left, top, left, bottom, dark);
                line(left + 1, top + 1, right - 1, top + 1, shadow);
                line(left + 1, top + 1, left + 1, bottom - 1, shadow);
                line(right, top, right, bottom, light);
                line(left, bottom, right, bottom, light);
            } else {
                line(left, top, right, top, light);
                line(left, top, left, bottom, light);
                line(right, top, right, bottom, dark);
                line(left, bottom, right, bottom, dark);
                line(right - 1, top + 1, right - 1, bottom - 1, shadow);
                line(left + 1, bottom - 1, right - 1, bottom - 1, shadow);
            }
        }

        // Glyph and caption, centred together (or from the margin), in the layout's order.
        const win::Font font = Font()->toFont();
        const std::string& text = Caption();
        const win::Size textSize =
            text.empty() ? win::Size() : win::textExtent(text, font, DT_SINGLELINE | DT_NOPREFIX);
        const win::Size glyphSize = glyph.size();
        const bool horizontal = m_layout == blGlyphLeft || m_layout == blGlyphRight;
        // Spacing counts only between two things; a lone glyph or caption is centred without it.
        const int gap = !glyph.isNull() && !text.empty() ? m_spacing : 0;
        const int total = horizontal ? glyphSize.width + gap + textSize.width
                                     : glyphSize.height + gap + textSize.height;
        const int span = horizontal ? all.width : all.height;
        // With a span of 89, a glyph of 19, a gap of 4 and text of 30, total is 53 and start (89 -
        // 53) / 2 = 18. For blGlyphRight and a margin of 10, start is 89 - 10 - 53 = 26, which
        // puts the glyph at 60 to 79, 10 from the right edge.
        int start = m_margin >= 0 ? m_margin : (span - total) / 2;
        if (m_layout == blGlyphRight || m_layout == blGlyphBottom)
            start = m_margin >= 0 ? span - m_margin - total : start;
        const win::Point shift = down ? win::Point{1, 1} : win::Point{};
        win::Point glyphAt, textAt;
        if (horizontal) {
            // Across the layout's direction glyph and caption are centred separately, whatever the
            // margin.
            const int gy = (all.height - glyphSize.height) / 2;
            const int ty = (all.height - textSize.height) / 2;
            if (m_layout == blGlyphLeft) {
                glyphAt = {start, gy};
                textAt = {start + glyphSize.width + gap, ty};
            } else {
                textAt = {start, ty};
                glyphAt = {start + textSize.width + gap, gy};
            }
        } else {
            const int gx = (all.width - glyphSize.width) / 2;
            const int tx = (all.width - textSize.width) / 2;
            if (m_layout == blGlyphTop) {
                glyphAt = {gx, start};
                textAt = {tx, start + glyphSize.height + gap};
            } else {
                textAt = {tx, start};
                glyphAt = {gx, start + textSize.height + gap};
            }
        }
        if (!glyph.isNull())
            p.drawImage(win::Rect(glyphAt + shift, glyphSize), glyph.view(), glyph.rect());
        // The focus mark: a dotted rectangle inside the bevels.
        if (Focused()) {
            // Focused bsWin31 edges take 4 pixels: outline, second frame and double bevel. The
            // other style's take 2, which leaves one pixel free before the mark.
            const int mark = win31 ? 4 : 3;
            p.frameRect({mark, mark, all.width - 2 * mark, all.height - 2 * mark}, black, true);
        }
        if (!text.empty()) {
            const win::Rect tr(textAt + shift, textSize);
            const UINT format = DT_CENTER | DT_VCENTER;
            // A disabled caption is embossed like the greyed glyph: a light copy one pixel right
            // and down, then the shadow-coloured text over it.
            if (!Enabled())
                p.drawText(tr.translated({1, 1}), text, font, light, format);
            p.drawText(tr, text, font, Enabled() ? toArgb(Font()->Color()) : shadow, format);
        }
    });
}

} // namespace vcl
