// SPDX-License-Identifier: GPL-3.0-or-later
// A DrawDib context: draws packed DIBs into device contexts, stretched without smoothing, and
// keeps the palette of the last 8-bit frame.
//
// DDF_DONTDRAW converts the frame into the context's buffer (a QImage) without drawing;
// DDF_UPDATE draws that buffer. A plain draw converts only the part of the frame that lands
// inside the target, so that a large frame shown in a small panel costs what the panel shows; at
// the frame's own size into an image (a control's surface, a bitmap) it converts that part
// straight into the image's pixels, and the buffer holds no frame afterwards. Owned through its
// HDRAWDIB; user-interface thread only.
#pragma once

#include "platform/vfw/drawdib.h"
#include "platform/win/DibView.h"
#include "platform/win/SystemPalette.h"

#include <QImage>

class QPainter;

namespace vfw {

class DrawDibContext {
public:
    explicit DrawDibContext(win::SystemPalette& systemPalette = win::SystemPalette::instance())
        : m_systemPalette(systemPalette) {}

    // `destination` with a negative extent takes the source's; `source` with an extent of -1
    // takes the whole image. `bits` null: the rows follow the colour table of `header`.
    bool draw(HDC dc, QRect destination, const BITMAPINFOHEADER* header, const void* bits,
              QRect source, UINT flags);
    UINT realize(HDC dc, bool background);
    // The colour table of the last 8-bit frame; null before one was seen.
    HPALETTE palette() { return m_hasPalette ? &m_palette : nullptr; }

private:
    bool prepare(const win::DibView& dib, const QRect& region);
    void keepPalette(const win::DibView& dib);
    void paintBuffer(QPainter& painter, const QRect& destination, const QRect& source) const;
    void show(HDC dc, QRect destination, QRect source);
    // A plain draw at the frame's own size (`destination` and `source` resolved, of one size).
    bool drawUnstretched(HDC dc, const QRect& destination, const win::DibView& dib,
                         const QRect& source);

    win::SystemPalette& m_systemPalette;
    QImage m_buffer;
    bool m_prepared = false;
    bool m_partial = false; // only the part that was visible in the last draw is converted
    win::Palette m_palette;
    bool m_hasPalette = false;
};

} // namespace vfw
