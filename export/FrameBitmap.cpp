// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/FrameBitmap.h"

#include "platform/vcl/Dialogs.h"

// Decodes one video frame through the frame reader, draws it with DrawDib into a new or reused
// bitmap, and explains in words why when that fails. Render does the work for both FrameBitmap,
// which pairs one renderer with one result, and SaveFrameBitmap, which writes that result to disk.
// Failures travel as the Problem text, so callers test it before using the picture.
FrameRenderer::FrameRenderer(PAVISTREAM Stream)
    : m_frameReader(AVIStreamGetFrameOpen(Stream, nullptr)) {}

FrameRenderer::Rendered FrameRenderer::Render(const AVIFILEINFO& FileInfo, std::int32_t Frame,
                                              std::unique_ptr<vcl::TBitmap> Reuse) {
    const auto Dib =
        m_frameReader
            ? static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(m_frameReader.get(), Frame))
            : nullptr;

    // The narrowing wraps large sizes: 65536 becomes 0 and 40000 becomes -25536.
    const auto Width = static_cast<std::int16_t>(FileInfo.dwWidth);
    const auto Height = static_cast<std::int16_t>(FileInfo.dwHeight);
    Rendered Result{Reuse ? std::move(Reuse) : std::make_unique<vcl::TBitmap>(), {}};
    vcl::TBitmap& Bitmap = *Result.Bitmap;
    Bitmap.SetWidth(Width);
    Bitmap.SetHeight(Height);

    const HDC Surface = Bitmap.Canvas()->Handle();
    // This pass decodes the frame into DrawDib's buffer without drawing; the DDF_UPDATE call then
    // draws from that buffer.
    if (m_drawDib.Handle != 0)
        DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0, 0, -1, -1,
                    DDF_DONTDRAW);
    const bool Drawn = DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0,
                                   0, -1, -1, DDF_UPDATE) != FALSE;
    Bitmap.SetPalette(DrawDibGetPalette(m_drawDib.Handle));

    const std::string Named = "Frame " + std::to_string(Frame);
    // The causes are tested from first to last: without a reader Dib is null as well, so testing
    // Dib earlier would blame the frame's data for a missing decoder.
    if (Bitmap.Empty())
        Result.Problem = "The frame is " + std::to_string(Bitmap.Width()) + " x " +
                         std::to_string(Bitmap.Height()) + " pixels, so there is no picture.";
    else if (!m_frameReader)
        Result.Problem = Named + " could not be read from the AVI File: there is no decoder for "
                                 "its video format.";
    else if (!Dib)
        Result.Problem = Named + " could not be read from the AVI File: its data cannot be "
                                 "decoded, or the file was changed or cut short after it was "
                                 "opened.";
    else if (!Drawn)
        Result.Problem = Named + " could not be drawn into a bitmap.";
    return Result;
}

FrameBitmap::FrameBitmap(const AVIFILEINFO& FileInfo, PAVISTREAM Stream, std::int32_t Frame)
    : m_renderer(Stream)
    , m_rendered(m_renderer.Render(FileInfo, Frame)) {}

void SaveFrameBitmap(const std::string& FileName, AVIFILEINFO FileInfo, PAVISTREAM Stream,
                     std::int32_t Frame) {
    FrameBitmap Rendered(FileInfo, Stream, Frame);
    // FileName is first touched after this test.
    if (!Rendered.Problem().empty()) {
        vcl::ShowMessage(Rendered.Problem() + "\nNo file was written.");
        return;
    }
    Rendered.Bitmap().SaveToFile(FileName);
}
