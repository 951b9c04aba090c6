#include "export/FrameBitmap.h"

FrameRenderer::FrameRenderer(PAVISTREAM Stream)
    : m_frameReader(AVIStreamGetFrameOpen(Stream, nullptr)) {}

FrameRenderer::Rendered FrameRenderer::Render(const AVIFILEINFO& FileInfo, std::int32_t Frame,
                                              std::unique_ptr<vcl::TBitmap> Reuse) {
    const auto Dib =
        m_frameReader
            ? static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(m_frameReader.get(), Frame))
            : nullptr;

    const auto Width = static_cast<std::int16_t>(FileInfo.dwWidth);
    const auto Height = static_cast<std::int16_t>(FileInfo.dwHeight);
    Rendered Result{Reuse ? std::move(Reuse) : std::make_unique<vcl::TBitmap>(), Dib != nullptr};
    vcl::TBitmap& Bitmap = *Result.Bitmap;
    Bitmap.SetWidth(Width);
    Bitmap.SetHeight(Height);

    const HDC Surface = Bitmap.Canvas()->Handle();
    if (m_drawDib.Handle != 0)
        DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0, 0, -1, -1,
                    DDF_DONTDRAW);
    DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0, 0, -1, -1,
                DDF_UPDATE);
    Bitmap.SetPalette(DrawDibGetPalette(m_drawDib.Handle));
    return Result;
}

FrameBitmap::FrameBitmap(const AVIFILEINFO& FileInfo, PAVISTREAM Stream, std::int32_t Frame)
    : m_renderer(Stream)
    , m_rendered(m_renderer.Render(FileInfo, Frame)) {}

void SaveFrameBitmap(const std::string& FileName, AVIFILEINFO FileInfo, PAVISTREAM Stream,
                     std::int32_t Frame) {
    FrameBitmap Rendered(FileInfo, Stream, Frame);
    Rendered.Bitmap().SaveToFile(FileName);
}
