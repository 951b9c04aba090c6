// Image > Copy Image: the current frame on the desktop's clipboard, rendered as Save Image renders
// it.
#include "app/Unit1.h"
#include "export/FrameBitmap.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/HourGlass.h"

#include <string>

void TExtractWnd::CopyImageMenuClick(vcl::TObject*) {
    if (!VideoStream)
        return;
    const vcl::HourGlass hourGlass;
    FrameBitmap Rendered(FileInfo, VideoStream, CurrentFrame);
    if (!Rendered.Delivered())
        throw vcl::Exception("Frame " + std::to_string(CurrentFrame) +
                             " could not be read from the movie; nothing was copied");
    vcl::Clipboard()->Assign(&Rendered.Bitmap());
}
