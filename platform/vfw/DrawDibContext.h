// SPDX-License-Identifier: GPL-3.0-or-later
// A DrawDib context: draws packed DIBs into device contexts, stretched without smoothing, and
// keeps the palette of the last 8-bit frame.
//
// DDF_DONTDRAW converts the frame into the context's buffer (an image) without drawing;
// DDF_UPDATE draws that buffer. A plain draw converts only the part of the frame that lands
// inside the target, so that a large frame shown in a small panel costs what the panel shows; at
// the frame's own size into an image (a control's surface, a bitmap) it converts that part
// straight into the image's pixels, and the buffer holds no frame afterwards. Owned through its
// HDRAWDIB; user-interface thread only.
#pragma once

#include "platform/vfw/drawdib.h"
#include "platform/win/DibView.h"
#include "platform/win/Image.h"
#include "platform/win/SystemPalette.h"

#include <optional>

namespace vfw {

class DrawDibContext {
public:
    explicit DrawDibContext(win::SystemPalette& systemPalette = win::SystemPalette::instance())
        : m_systemPalette(systemPalette) {}

    // `destination` with a negative extent takes the source's; `source` with an extent of -1
    // takes the whole image. `bits` null: the rows follow the colour table of `header`.
    bool draw(HDC dc, win::Rect destination, const BITMAPINFOHEADER* header, const void* bits,
              win::Rect source, UINT flags);
    UINT realize(HDC dc, bool background);
    // The colour table of the last 8-bit frame; null before one was seen.
    HPALETTE palette() { return m_hasPalette ? &m_palette : nullptr; }

private:
    // `region` none: all of the frame.
    bool prepare(const win::DibView& dib, const std::optional<win::Rect>& region);
    void keepPalette(const win::DibView& dib);
    void show(HDC dc, win::Rect destination, win::Rect source);
    // A plain draw at the frame's own size (`destination` and `source` resolved, of one size).
    bool drawUnstretched(HDC dc, const win::Rect& destination, const win::DibView& dib,
                         const win::Rect& source);

    win::SystemPalette& m_systemPalette;
    win::Image m_buffer;
    bool m_prepared = false;
    bool m_partial = false; // only the part that was visible in the last draw is converted
    win::Palette m_palette;
    bool m_hasPalette = false;
};

} // namespace vfw
