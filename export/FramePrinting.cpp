// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the current frame, as seen on screen or fitted to the page.
#include "app/Unit1.h"
#include "export/FrameBitmap.h"
#include "export/PageGeometry.h"
#include "platform/vcl/HourGlass.h"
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

// The body of the four page routines: assigns `Orientation` to the printer (the one just read
// from it), then prints `Bitmap` scaled as `Mode` says and centred, as the one page of a job of its
// own.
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

void PrintToFitPortrait(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poPortrait, PrintScaling::ToFit);
}

void PrintToFitLandscape(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poLandscape, PrintScaling::ToFit);
}

void PrintAsSeenPortrait(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poPortrait, PrintScaling::AsSeen);
}

void PrintAsSeenLandscape(TBitmap& Bitmap) {
    PrintPage(Bitmap, vcl::poLandscape, PrintScaling::AsSeen);
}

// Each runs the print dialog and, once the user accepts it, prints the page of its mode for the
// orientation the printer then has.
void PrintFrameToFit(TPrintDialog& Dialog, TBitmap& Bitmap) {
    if (!Dialog.Execute())
        return;
    if (Printer->Orientation() == vcl::poPortrait)
        PrintToFitPortrait(Bitmap);
    else
        PrintToFitLandscape(Bitmap);
}

void PrintFrameAsSeen(TPrintDialog& Dialog, TBitmap& Bitmap) {
    if (!Dialog.Execute())
        return;
    if (Printer->Orientation() == vcl::poPortrait)
        PrintAsSeenPortrait(Bitmap);
    else
        PrintAsSeenLandscape(Bitmap);
}

} // namespace

void TExtractWnd::PrintAsSeenMenuClick(vcl::TObject*) {
    vcl::Screen->SetCursor(vcl::crHourGlass);
    PrinttoFitMenuClick(vcl::Screen);
    vcl::Screen->SetCursor(vcl::crDefault);
}

void TExtractWnd::PrinttoFitMenuClick(vcl::TObject* Sender) {
    const vcl::HourGlass hourGlass;
    FrameBitmap Frame(FileInfo, VideoStream, CurrentFrame);
    TBitmap& Bitmap = Frame.Bitmap();
    // A white page in place of a frame that was not rendered would pass for the frame; and a
    // frame without pixels has no scale to print at.
    if (!Frame.Problem().empty()) {
        vcl::ShowMessage(Frame.Problem() + "\nNothing was printed.");
        return;
    }
    if (Sender == vcl::Screen)
        PrintFrameAsSeen(*PrintDialog, Bitmap);
    else
        PrintFrameToFit(*PrintDialog, Bitmap);
}
