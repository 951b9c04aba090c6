// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's clipboard, as the library's Clipboard object: what a program copies there other
// programs can paste.
//
// Assigning a bitmap offers it as a Windows bitmap file (image/bmp, byte for byte what the
// bitmap's SaveToFile writes), as PNG (image/png) and as a picture for Qt programs. The program
// serves the clipboard from then on, for as long as it runs, until something else is copied
// there. User-interface thread only.
#pragma once

#include "platform/vcl/Classes.h"

namespace vcl {

class TBitmap;

class TClipboard : public TPersistent {
public:
    // Puts `Source` on the clipboard in place of what was there; raises EConvertError for an
    // object the clipboard cannot hold (anything but a bitmap that is not empty).
    void Assign(TPersistent* Source);
};

// Raised when an object cannot be assigned to another.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The application's one clipboard object.
TClipboard* Clipboard();

} // namespace vcl
