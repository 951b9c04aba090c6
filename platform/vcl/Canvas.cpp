// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Graphics.h"

namespace vcl {

void TCanvas::FillRect(const TRect& rect) {
    if (!m_dc || m_brush.Style() == TBrushStyle::bsClear)
        return;
    const win::Rect area(rect.Left, rect.Top, rect.width(), rect.height());
    // toArgb resolves system colours through the scheme table and sets full alpha, so the fill is
    // opaque for each brush colour.
    const std::uint32_t color = toArgb(m_brush.Color());
    m_dc->paint(area, [&](win::Painter& p) { p.fillRect(area, color); });
}

} // namespace vcl
