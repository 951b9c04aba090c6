// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/StdCtrls.h"

#include <QFontMetrics>
#include <QPainter>

namespace vcl {

namespace {
QString displayText(const std::string& caption) {
    return QString::fromStdString(StripHotkey(caption));
}
} // namespace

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
        const bool overlapsColumns = l.Left < c.Right && c.Left < l.Right;
        const bool overlapsRows = l.Top < c.Bottom && c.Top < l.Bottom;
        int distance = -1;
        if (l.Bottom <= c.Top && overlapsColumns)
            distance = c.Top - l.Bottom;
        else if (l.Right <= c.Left && overlapsRows)
            distance = c.Left - l.Right;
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
    if (!m_autoSize || Loading())
        return;
    const QFontMetrics metrics(Font()->toQFont());
    const QString text = displayText(Caption());
    const int width = m_wordWrap ? Width() : metrics.horizontalAdvance(text);
    const int height =
        m_wordWrap
            ? metrics.boundingRect(QRect(0, 0, Width(), 10000), Qt::TextWordWrap, text).height()
            : metrics.height();
    SetBounds(Left(), Top(), width, height);
}

void TLabel::Paint() {
    win::DeviceContext* dc = Canvas()->Handle();
    const QRect r(0, 0, Width(), Height());
    dc->paint(r, [&](QPainter& p) {
        if (!m_transparent)
            p.fillRect(r, toQColor(Color()));
        p.setFont(Font()->toQFont());
        p.setPen(toQColor(Enabled() ? Font()->Color() : clGrayText));
        int flags = Qt::AlignTop | (m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        flags |= m_alignment == taLeftJustify    ? Qt::AlignLeft
                 : m_alignment == taRightJustify ? Qt::AlignRight
                                                 : Qt::AlignHCenter;
        p.drawText(r, flags, displayText(Caption()));
    });
}

} // namespace vcl
