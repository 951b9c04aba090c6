/*
 * Decodes one frame, draws it into a bitmap of its own and, for saving, writes that bitmap to a
 * file. Reader, drawing context and bitmap belong to the object, so the caller's are left alone.
 */
#include "export/FrameBitmap.h"

FrameBitmap::FrameBitmap(const AVIFILEINFO& FileInfo, PAVISTREAM Stream, std::int32_t Frame)
    : m_frameReader(AVIStreamGetFrameOpen(Stream, nullptr)) {
    const auto Dib =
        m_frameReader
            ? static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(m_frameReader.get(), Frame))
            : nullptr;

    // Sizes above 32767 wrap: 40000 becomes -25536.
    const auto Width = static_cast<std::int16_t>(FileInfo.dwWidth);
    const auto Height = static_cast<std::int16_t>(FileInfo.dwHeight);
    m_bitmap = std::make_unique<vcl::TBitmap>();
    m_bitmap->SetWidth(Width);
    m_bitmap->SetHeight(Height);

    const HDC Surface = m_bitmap->Canvas()->Handle();
    // The first pass prepares the frame without drawing; the DDF_UPDATE pass then puts the
    // prepared picture on the surface.
    if (m_drawDib.Handle != 0)
        DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0, 0, -1, -1,
                    DDF_DONTDRAW);
    DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0, 0, -1, -1,
                DDF_UPDATE);
    m_bitmap->SetPalette(DrawDibGetPalette(m_drawDib.Handle));
}

void SaveFrameBitmap(const std::string& FileName, AVIFILEINFO FileInfo, PAVISTREAM Stream,
                     std::int32_t Frame) {
    FrameBitmap Rendered(FileInfo, Stream, Frame);
    Rendered.Bitmap().SaveToFile(FileName);
}
