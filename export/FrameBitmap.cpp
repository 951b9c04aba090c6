#include "export/FrameBitmap.h"

#include "platform/vcl/Dialogs.h"

FrameBitmap::FrameBitmap(const AVIFILEINFO& FileInfo, PAVISTREAM Stream, std::int32_t Frame)
    : m_frameReader(AVIStreamGetFrameOpen(Stream, nullptr)) {
    const auto Dib =
        m_frameReader
            ? static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(m_frameReader.get(), Frame))
            : nullptr;

    const auto Width = static_cast<std::int16_t>(FileInfo.dwWidth);
    const auto Height = static_cast<std::int16_t>(FileInfo.dwHeight);
    m_bitmap = std::make_unique<vcl::TBitmap>();
    m_bitmap->SetWidth(Width);
    m_bitmap->SetHeight(Height);

    const HDC Surface = m_bitmap->Canvas()->Handle();
    if (m_drawDib.Handle != 0)
        DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0, 0, -1, -1,
                    DDF_DONTDRAW);
    const bool Drawn = DrawDibDraw(m_drawDib.Handle, Surface, 0, 0, Width, Height, Dib, nullptr, 0,
                                   0, -1, -1, DDF_UPDATE) != FALSE;
    m_bitmap->SetPalette(DrawDibGetPalette(m_drawDib.Handle));

    const std::string Named = "Frame " + std::to_string(Frame);
    if (m_bitmap->Empty())
        m_problem = "The frame is " + std::to_string(m_bitmap->Width()) + " x " +
                    std::to_string(m_bitmap->Height()) + " pixels, so there is no picture.";
    else if (!m_frameReader)
        m_problem = Named + " could not be read from the AVI File: there is no decoder for its "
                            "video format.";
    else if (!Dib)
        m_problem = Named + " could not be read from the AVI File: its data cannot be decoded, or "
                            "the file was changed or cut short after it was opened.";
    else if (!Drawn)
        m_problem = Named + " could not be drawn into a bitmap.";
}

void SaveFrameBitmap(const std::string& FileName, AVIFILEINFO FileInfo, PAVISTREAM Stream,
                     std::int32_t Frame) {
    FrameBitmap Rendered(FileInfo, Stream, Frame);
    if (!Rendered.Problem().empty()) {
        vcl::ShowMessage(Rendered.Problem() + "\nNo file was written.");
        return;
    }
    Rendered.Bitmap().SaveToFile(FileName);
}
