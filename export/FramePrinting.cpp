// Printing the current frame, as seen on screen or fitted to the page.
#include "app/Unit1.h"
#include "export/FrameBitmap.h"
#include "export/HourGlass.h"
#include "export/PageGeometry.h"
#include "platform/vcl/Printers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vcl::Printer;
using vcl::TBitmap;
using vcl::TPrintDialog;
using vcl::TPrinterOrientation;

std::int32_t PageWidth() {
    return GetDeviceCaps(Printer->Handle(), HORZRES);
}

std::int32_t PageHeight() {
    return GetDeviceCaps(Printer->Handle(), VERTRES);
}

std::int32_t PageCenterLeft(std::int32_t Width) {
    return PageCenterOffset(PageWidth(), Width);
}

std::int32_t PageCenterTop(std::int32_t Height) {
    return PageCenterOffset(PageHeight(), Height);
}

// The page routine of each mode and orientation: assigns `Orientation` to the printer (the one
// just read from it), then prints `Bitmap` scaled as `Mode` says and centred, as the one page of
// a job of its own.
void PrintPage(TBitmap& Bitmap, TPrinterOrientation Orientation, PrintScaling Mode) {
    Printer->SetOrientation(Orientation);
    const auto [W, H] = ScaledFrameSize(Mode, Bitmap.Width(), Bitmap.Height(), PageWidth(),
                                        PageHeight(), vcl::Screen->Width());
    const std::int32_t X = PageCenterLeft(W);
    const std::int32_t Y = PageCenterTop(H);

    int InfoSize = 0;
    DWORD ImageSize = 0;
    vcl::GetDIBSizes(Bitmap.Handle(), InfoSize, ImageSize);
    std::vector<std::uint8_t> Info(static_cast<std::size_t>(InfoSize));
    std::vector<std::uint8_t> Bits(ImageSize);
    vcl::GetDIB(Bitmap.Handle(), Bitmap.Palette(), Info.data(), Bits.data());
    const auto* Header = reinterpret_cast<const BITMAPINFO*>(Info.data());

    Printer->BeginDoc();
    StretchDIBits(Printer->Canvas()->Handle(), X, Y, W, H, 0, 0,
                  static_cast<std::int16_t>(Header->bmiHeader.biWidth),
                  static_cast<std::int16_t>(Header->bmiHeader.biHeight), Bits.data(), Header,
                  DIB_RGB_COLORS, SRCCOPY);
    Printer->EndDoc();
}

// Runs the print dialog and, once the user accepts it, prints the page in the mode given for the
// orientation the printer then has.
void PrintFrame(TPrintDialog& Dialog, TBitmap& Bitmap, PrintScaling Mode) {
    if (!Dialog.Execute())
        return;
    PrintPage(Bitmap, Printer->Orientation(), Mode);
}

void PrintFrameToFit(TPrintDialog& Dialog, TBitmap& Bitmap) {
    PrintFrame(Dialog, Bitmap, PrintScaling::ToFit);
}

void PrintFrameAsSeen(TPrintDialog& Dialog, TBitmap& Bitmap) {
    PrintFrame(Dialog, Bitmap, PrintScaling::AsSeen);
}

} // namespace

void TExtractWnd::PrintAsSeenMenuClick(vcl::TObject*) {
    vcl::Screen->SetCursor(vcl::crHourGlass);
    PrinttoFitMenuClick(vcl::Screen);
    vcl::Screen->SetCursor(vcl::crDefault);
}

void TExtractWnd::PrinttoFitMenuClick(vcl::TObject* Sender) {
    const HourGlass hourGlass;
    FrameBitmap Frame(FileInfo, VideoStream, CurrentFrame);
    TBitmap& Bitmap = Frame.Bitmap();
    // A frame without pixels has no scale to print at.
    if (Bitmap.Empty()) {
        vcl::ShowMessage("The frame is " + std::to_string(Bitmap.Width()) + " x " +
                         std::to_string(Bitmap.Height()) +
                         " pixels, so there is no picture to print.");
        return;
    }
    if (Sender == vcl::Screen)
        PrintFrameAsSeen(*PrintDialog, Bitmap);
    else
        PrintFrameToFit(*PrintDialog, Bitmap);
}
