// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/WidgetSet.h"

#include <vector>

namespace vcl {

void TClipboard::Assign(TPersistent* Source) {
    // The cast gives null for a null Source as well as for other classes, so both raise the error
    // before the clipboard is touched.
    const auto* bitmap = dynamic_cast<const TBitmap*>(Source);
    if (!bitmap || bitmap->Empty())
        throw EConvertError("Cannot assign this object to a TClipboard");
    // The bitmap as the BMP file SaveToFile writes.
    std::vector<std::uint8_t> bmp;
    // Returning true tells the writer to carry on, so the pieces add up in order to the whole
    // file.
    bitmap->SaveToStream([&](std::span<const std::uint8_t> piece) {
        bmp.insert(bmp.end(), piece.begin(), piece.end());
        return true;
    });
    widgetSet().setClipboardBitmap(bmp);
}

TClipboard* Clipboard() {
    // Built at the first call and kept until the program ends; callers must not free it.
    static TClipboard clipboard;
    return &clipboard;
}

} // namespace vcl
