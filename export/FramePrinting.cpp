// Printing the current frame, as seen on screen or fitted to the page.
//
// The page geometry is computed in 32 bits: on a printer of high resolution the sizes and offsets
// outgrow 16 bits, and every result that fits in 16 bits is the same either way.
#include "app/Unit1.h"
#include "export/FrameBitmap.h"
#include "export/HourGlass.h"
#include "platform/vcl/Printers.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vcl::Printer;
using vcl::TBitmap;
using vcl::TPrintDialog;
using vcl::TPrinterOrientation;

enum class Scaling { ToFit, AsSeen };

std::int32_t PageWidth() {
    return GetDeviceCaps(Printer->Handle(), HORZRES);
}

std::int32_t PageHeight() {
    return GetDeviceCaps(Printer->Handle(), VERTRES);
}

std::int32_t PageCenterLeft(std::int32_t Width) {
    return (PageWidth() - Width) / 2;
}

std::int32_t PageCenterTop(std::int32_t Height) {
    return (PageHeight() - Height) / 2;
}

// Prints `Bitmap` scaled as `Mode` says and centred, as the one page of a job of its own, after
// assigning `Orientation` to the printer.
void PrintPage(TBitmap& Bitmap, TPrinterOrientation Orientation, Scaling Mode) {
    Printer->SetOrientation(Orientation);
    const std::int32_t PW = PageWidth();
    const std::int32_t PH = PageHeight();
    const std::int32_t bw = Bitmap.Width();
    const std::int32_t bh = Bitmap.Height();
    std::int32_t W = 0;
    std::int32_t H = 0;
    if (Mode == Scaling::ToFit) {
        // Halves round to even (the default rounding mode).
        if (bh < bw) {
            const double r = static_cast<double>(PW) / bw;
            W = PW;
            H = static_cast<std::int32_t>(std::nearbyint(bh * r));
        } else {
            const double r = static_cast<double>(PH) / bh;
            H = PH;
            W = static_cast<std::int32_t>(std::nearbyint(bw * r));
        }
    } else {
        const double r = static_cast<double>(PW) / vcl::Screen->Width();
        W = static_cast<std::int32_t>(std::trunc(bw * r));
        H = static_cast<std::int32_t>(std::trunc(bh * r));
    }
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

void PrintToFitPortrait(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poPortrait, Scaling::ToFit);
}

void PrintToFitLandscape(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poLandscape, Scaling::ToFit);
}

void PrintAsSeenPortrait(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poPortrait, Scaling::AsSeen);
}

void PrintAsSeenLandscape(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poLandscape, Scaling::AsSeen);
}

void PrintFrameToFit(TPrintDialog& Dialog, TBitmap& Bitmap) {
    if (!Dialog.Execute())
        return;
    if (Printer->Orientation() == vcl::poLandscape)
        PrintToFitLandscape(Bitmap);
    else
        PrintToFitPortrait(Bitmap);
}

void PrintFrameAsSeen(TPrintDialog& Dialog, TBitmap& Bitmap) {
    if (!Dialog.Execute())
        return;
    if (Printer->Orientation() == vcl::poLandscape)
        PrintAsSeenLandscape(Bitmap);
    else
        PrintAsSeenPortrait(Bitmap);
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
