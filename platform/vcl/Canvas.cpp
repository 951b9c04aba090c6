// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Graphics.h"

#include <QFontMetrics>

namespace vcl {

namespace {
QRect toQRect(const TRect& r) {
    return {r.Left, r.Top, r.width(), r.height()};
}
} // namespace

void TCanvas::FillRect(const TRect& rect) {
    if (!m_dc || m_brush.Style() == TBrushStyle::bsClear)
        return;
    const QColor color = toQColor(m_brush.Color());
    m_dc->paint(toQRect(rect), [&](QPainter& p) { p.fillRect(toQRect(rect), color); });
}

} // namespace vcl
