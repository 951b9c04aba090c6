// SPDX-License-Identifier: GPL-3.0-or-later
// A DrawDib context: draws packed DIBs into device contexts, stretched without smoothing, and
// keeps the palette of the last 8-bit frame.
//
// DDF_DONTDRAW copies the frame into the context's buffer as the rows of a bottom-up DIB (8 bits
// with its colour table, or 24) without drawing, or, for a picture that AVIStreamGetFrame handed
// out in that layout, keeps the picture itself; DDF_UPDATE draws that buffer: a bitmap it covers
// unstretched keeps it as it is, shared (a frame saved to a file is never widened to 32 bits and
// narrowed back), anything else gets it converted to 32-bit pixels once. A plain draw converts
// only the part of the frame that lands inside the target, so that a large frame shown in a small
// panel costs what the panel shows; at the frame's own size into an image (a control's surface, a
// bitmap) it converts that part straight into the image's pixels, and the buffer holds no frame
// afterwards. Owned through its HDRAWDIB; user-interface thread only.
#pragma once

#include "platform/vfw/PictureMemory.h"
#include "platform/vfw/drawdib.h"
#include "platform/win/DibView.h"
#include "platform/win/Image.h"
#include "platform/win/SharedDib.h"
#include "platform/win/SystemPalette.h"

#include <memory>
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
    // What the 32-bit buffer holds.
    enum class Converted { Nothing, Part, Whole };

    // `region` none: all of the frame, as its rows; else that part of it, converted. `packed`:
    // where the packed DIB starts when the rows follow its header, else null.
    bool prepare(const win::DibView& dib, const std::optional<win::Rect>& region,
                 const void* packed = nullptr);
    void forget();
    void keepPalette(const win::DibView& dib);
    void show(HDC dc, win::Rect destination, win::Rect source);
    // A plain draw at the frame's own size (`destination` and `source` resolved, of one size).
    bool drawUnstretched(HDC dc, const win::Rect& destination, const win::DibView& dib,
                         const win::Rect& source);

    win::SystemPalette& m_systemPalette;
    // The rows' memory, back from the bitmaps that kept them as they let them go.
    const std::shared_ptr<PictureMemory> m_memory = std::make_shared<PictureMemory>();
    std::shared_ptr<const win::SharedDib> m_frame; // all of the prepared frame, as its rows
    win::Image m_buffer;                           // the prepared frame or a part, to draw
    Converted m_converted = Converted::Nothing;
    win::Palette m_palette;
    bool m_hasPalette = false;
};

} // namespace vfw
