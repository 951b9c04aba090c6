// SPDX-License-Identifier: GPL-3.0-or-later
// The frame bitmap: one frame of a video stream decoded afresh and drawn at the file's frame size
// into an off-screen bitmap, by a DrawDib context and a frame reader of its own. Saving, copying
// and printing the current frame all render through it, and saving a range of frames renders each
// of them the same way.
//
// Everything it opens lives exactly as long as the object and is released, also when rendering
// fails part way, in the order: the bitmap, the frame reader, the DrawDib context. Nothing of the
// form's own movie state (its DrawDib context, frame reader or current image) is used or touched.
// User-interface thread only.
#pragma once

#include "platform/vcl/Graphics.h"
#include "platform/vfw/avifile.h"
#include "platform/vfw/drawdib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

// A DrawDib context and a frame reader of its own on one video stream, which render its frames
// into frame bitmaps. Frames asked for in increasing order are decoded on from the one before,
// not from their key frame.
class FrameRenderer {
public:
    explicit FrameRenderer(PAVISTREAM Stream);

    struct Rendered {
        std::unique_ptr<vcl::TBitmap> Bitmap;
        // Why the bitmap does not hold the frame's picture, as a sentence for the user that names
        // the frame; empty when it does. A caller writes or prints nothing then, and tells the
        // user.
        std::string Problem;
    };
    // Renders frame `Frame` into a bitmap of FileInfo's dwWidth by dwHeight (each taken as a
    // 16-bit signed integer), the frame stretched to it, with a copy of the DrawDib palette. When
    // the frame cannot be rendered (a frame size without pixels, no decoder for the stream, a
    // frame the reader does not deliver) a new bitmap stays as it was made, white, and Problem
    // says why. `Reuse`, a bitmap of an earlier Render that nothing uses any more, saves making a
    // new one: a rendered frame is drawn over the whole of it.
    Rendered Render(const AVIFILEINFO& FileInfo, std::int32_t Frame,
                    std::unique_ptr<vcl::TBitmap> Reuse = nullptr);

private:
    struct DrawDibContext {
        HDRAWDIB Handle = DrawDibOpen();
        DrawDibContext() = default;
        DrawDibContext(const DrawDibContext&) = delete;
        DrawDibContext& operator=(const DrawDibContext&) = delete;
        ~DrawDibContext() {
            if (Handle != 0)
                DrawDibClose(Handle);
        }
    };
    struct FrameReaderClose {
        void operator()(PGETFRAME Reader) const { AVIStreamGetFrameClose(Reader); }
    };

    // Declared in the reverse of the order of release.
    DrawDibContext m_drawDib;
    std::unique_ptr<std::remove_pointer_t<PGETFRAME>, FrameReaderClose> m_frameReader;
};

class FrameBitmap {
public:
    // Renders frame `Frame` of `Stream` with a renderer of its own, as FrameRenderer::Render
    // does.
    FrameBitmap(const AVIFILEINFO& FileInfo, PAVISTREAM Stream, std::int32_t Frame);

    vcl::TBitmap& Bitmap() { return *m_rendered.Bitmap; }

    // Why the bitmap does not hold the frame's picture (FrameRenderer::Rendered::Problem).
    const std::string& Problem() const { return m_rendered.Problem; }

private:
    FrameRenderer m_renderer;
    FrameRenderer::Rendered m_rendered;
};

// Renders frame `Frame` of `Stream` as FrameBitmap does and writes it to `FileName` as a Windows
// bitmap file, creating or replacing it. A frame that cannot be rendered is told in a message box
// and nothing is written, an existing file left as it was. Raises EFCreateError or EWriteError
// when the file cannot be created or written; everything rendered is released first.
void SaveFrameBitmap(const std::string& FileName, AVIFILEINFO FileInfo, PAVISTREAM Stream,
                     std::int32_t Frame);
