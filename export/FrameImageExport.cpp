// SPDX-License-Identifier: GPL-3.0-or-later
// The Image menu's captions and saving the current frame as a bitmap file.
#include "app/Unit1.h"
#include "export/FrameBitmap.h"
#include "platform/vcl/HourGlass.h"

#include <string>

// Rebuilds the Image menu's captions from the current range and stream length, and saves the
// current frame under a name the user picks. The captions are set anew at each click because the
// numbers in them can change.
void TExtractWnd::FrameMenuClick(vcl::TObject*) {
    SaveImageMenu->SetCaption("&Save Image ");
    SaveXtoYmenu->SetCaption("Save &Images " + std::to_string(FromEdit->Value()) + " thou " +
                             std::to_string(ToEdit->Value()));
    SaveAllmenu->SetCaption("Save &All " + std::to_string(AVIStreamLength(VideoStream)) +
                            " Images");
}

void TExtractWnd::SaveFrameClick(vcl::TObject*) {
    SaveFrameDlg->SetTitle("Save Image " + std::to_string(CurrentFrame));
    SaveFrameDlg->SetFileName("*.BMP");
    if (!SaveFrameDlg->Execute() || SaveFrameDlg->FileName().empty())
        return;
    // Created after the dialog has closed, so the wait cursor covers only the rendering and
    // writing.
    const vcl::HourGlass hourGlass;
    SaveFrameBitmap(SaveFrameDlg->FileName(), FileInfo, VideoStream, CurrentFrame);
}
