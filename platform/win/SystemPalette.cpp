// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/SystemPalette.h"

#include "platform/win/winuser.h"

#include <algorithm>

namespace win {

// Holds a table of 256 colours, black at first, and copies foreground palettes into it, counting
// the entries that differ. The broadcast goes out once, after the whole table is updated, so a
// handler reading the entries sees the new colours. A handler that realises the same palette again
// finds no difference, which keeps the broadcasts from recursing.
SystemPalette::SystemPalette(Broadcast broadcast)
    : m_broadcast(std::move(broadcast))
    , m_entries(256, RGBQUAD{0, 0, 0, 0}) {}

void SystemPalette::broadcastPaletteChanged(HWND realizingWindow) {
    SendMessage(HWND_BROADCAST, WM_PALETTECHANGED,
                static_cast<WPARAM>(static_cast<std::uint32_t>(realizingWindow)), 0);
}

SystemPalette& SystemPalette::instance() {
    // The display's palette is shared by every window of the process, like the display itself.
    static SystemPalette palette;
    return palette;
}

UINT SystemPalette::realize(const Palette& palette, HWND window, bool background) {
    if (background)
        return 0;
    UINT changed = 0;
    // A palette of 16 entries touches system entries 0 to 15 only; entries past the 256th are
    // ignored.
    const std::size_t count = std::min(palette.entries.size(), m_entries.size());
    for (std::size_t i = 0; i < count; ++i) {
        const RGBQUAD& want = palette.entries[i];
        RGBQUAD& have = m_entries[i];
        if (have.rgbRed != want.rgbRed || have.rgbGreen != want.rgbGreen ||
            have.rgbBlue != want.rgbBlue) {
            have = {want.rgbBlue, want.rgbGreen, want.rgbRed, 0};
            ++changed;
        }
    }
    if (changed > 0 && m_broadcast)
        m_broadcast(window);
    return changed;
}

} // namespace win
