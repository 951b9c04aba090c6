// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/StdCtrls.h"

namespace vcl {

// Shows a caption and, with auto-size on, keeps the control's bounds fitted to it. Changes to the
// text, font, wrapping or auto-size flag all lead to adjustSize, which measures the same
// hotkey-stripped text that Paint draws. LabelBefore stands apart: it searches a control's
// siblings for the label placed nearest above it or to its left.
TLabel::TLabel(TComponent* owner)
    : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
    SetParentColor(true);
}

void TLabel::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    Invalidate();
}

void TLabel::SetAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    adjustSize();
}

void TLabel::SetTransparent(bool transparent) {
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    setSurfaceTransparent(transparent);
}

void TLabel::SetWordWrap(bool wordWrap) {
    m_wordWrap = wordWrap;
    adjustSize();
    Invalidate();
}

void TLabel::Loaded() {
    TGraphicControl::Loaded();
    adjustSize();
}

void TLabel::TextChanged() {
    adjustSize();
    Invalidate();
    accessibleNameChanged();
}

const TLabel* LabelBefore(const TControl& control) {
    const TWinControl* parent = control.Parent();
    if (!parent)
        return nullptr;
    const TRect c = control.BoundsRect();
    const TLabel* best = nullptr;
    int bestDistance = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const auto* label = dynamic_cast<const TLabel*>(parent->Controls(i));
        if (!label || !label->Visible() || label->accessibleName().empty())
            continue;
        const TRect l = label->BoundsRect();
        // Strict comparisons mean edges that merely touch share nothing: a label spanning columns
        // 0 to 50 doesn't overlap a control starting at 50.
        const bool overlapsColumns = l.Left < c.Right && c.Left < l.Right;
        const bool overlapsRows = l.Top < c.Bottom && c.Top < l.Bottom;
        // Stays -1 for a label that is neither wholly above nor wholly to the left, which rules it
        // out below.
        int distance = -1;
        if (l.Bottom <= c.Top && overlapsColumns)
            distance = c.Top - l.Bottom;
        else if (l.Right <= c.Left && overlapsRows)
            distance = c.Left - l.Right;
        // With gaps of 4 above and 8 to the left, the label above wins; on a tie the earlier
        // sibling stays.
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = label;
            bestDistance = distance;
        }
    }
    return best;
}

void TLabel::FontChanged() {
    adjustSize();
    Invalidate();
}

void TLabel::adjustSize() {
    // Nothing is measured during loading, so Loaded calls this again.
    if (!m_autoSize || Loading())
        return;
    const win::Font font = Font()->toFont();
    const std::string text = StripHotkey(Caption());
    const win::Size line = win::textLine(text, font);
    // Wrapping keeps the current width and lets only the height follow the text.
    const int width = m_wordWrap ? Width() : line.width;
    const int height = m_wordWrap
                           ? win::textExtent(text, font, DT_WORDBREAK | DT_NOPREFIX, Width()).height
                           : line.height;
    SetBounds(Left(), Top(), width, height);
}

void TLabel::Paint() {
    win::DeviceContext* dc = Canvas()->Handle();
    const win::Rect r(0, 0, Width(), Height());
    dc->paint(r, [&](win::Painter& p) {
        if (!m_transparent)
            p.fillRect(r, toArgb(Color()));
        // The hotkey marker is already stripped, so DT_NOPREFIX makes any ampersand left in the
        // text draw literally.
        UINT format = DT_TOP | DT_NOPREFIX | (m_wordWrap ? DT_WORDBREAK : DT_SINGLELINE);
        format |= m_alignment == taLeftJustify    ? DT_LEFT
                  : m_alignment == taRightJustify ? DT_RIGHT
                                                  : DT_CENTER;
        p.drawText(r, StripHotkey(Caption()), Font()->toFont(),
                   toArgb(Enabled() ? Font()->Color() : clGrayText), format);
    });
}

} // namespace vcl
