// SPDX-License-Identifier: GPL-3.0-or-later
// The system palette of the emulated 8-bit display: the 256 colours that windows realising their
// palettes compete for.
//
// A realisation in the foreground that changes entries tells every top-level window with
// WM_PALETTECHANGED (wParam: the realising window), as Windows does; a realisation in the
// background maps onto the colours already there and changes nothing. User-interface thread only.
#pragma once

#include "platform/win/gdi.h"

#include <functional>

namespace win {

class SystemPalette {
public:
    // Tells the other windows that the palette changed; by default a WM_PALETTECHANGED
    // broadcast with SendMessage.
    using Broadcast = std::function<void(HWND realizingWindow)>;
    explicit SystemPalette(Broadcast broadcast = broadcastPaletteChanged);

    static void broadcastPaletteChanged(HWND realizingWindow);

    // The one system palette of this process's display.
    static SystemPalette& instance();

    // Realises `palette` for `window`; returns the number of system entries that changed.
    UINT realize(const Palette& palette, HWND window, bool background);

    const std::vector<RGBQUAD>& entries() const { return m_entries; }

private:
    Broadcast m_broadcast;
    std::vector<RGBQUAD> m_entries;
};

} // namespace win
