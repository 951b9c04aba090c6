// SPDX-License-Identifier: GPL-3.0-or-later
// Image > Copy Image: the current frame on the desktop's clipboard, rendered as Save Image renders
// it.
#include "app/Unit1.h"
#include "export/FrameBitmap.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/HourGlass.h"

#include <string>

void TExtractWnd::CopyImageMenuClick(vcl::TObject*) {
    if (!VideoStream)
        return;
    const vcl::HourGlass hourGlass;
    FrameBitmap Rendered(FileInfo, VideoStream, CurrentFrame);
    if (!Rendered.Problem().empty()) {
        vcl::ShowMessage(Rendered.Problem() + "\nNothing was copied.");
        return;
    }
    vcl::Clipboard()->Assign(&Rendered.Bitmap());
}
