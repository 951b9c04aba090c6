// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop that the Windows-style calls run on: its bell, its screen, and the user-interface
// thread that windows live on. The toolkit's widget set is the desktop (vcl::WidgetSet);
// ApplicationScope installs it for its lifetime. Without one the calls do nothing (a screen of 0 x
// 0 pixels). User-interface thread only, except post.
#pragma once

#include "platform/win/windef.h"

#include <functional>

namespace win {

class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    virtual ~Desktop() = default;

    // Sounds the bell for a MessageBeep of `type` (MB_OK, MB_ICONHAND ...).
    virtual void beep(UINT type) = 0;

    // The primary screen.
    struct Screen {
        int width = 0; // pixels
        int height = 0;
        int widthMillimetres = 0;
        int heightMillimetres = 0;
        int bitsPerPixel = 24;
        double refreshRate = 60; // per second
        // What windows may take of it (less the desktop's own panels).
        int availableLeft = 0;
        int availableTop = 0;
        int availableWidth = 0;
        int availableHeight = 0;
    };
    virtual Screen screen() const = 0;

    // Runs `call` on the user-interface thread, from a later pass of its event loop, after what
    // was posted before it. Any thread; calls still waiting when the desktop goes are dropped.
    virtual void post(std::function<void()> call) = 0;
};

// The installed desktop, or null.
Desktop* desktop();
// Installs `desktop` (null for none) and returns the one installed before.
Desktop* setDesktop(Desktop* desktop);

} // namespace win
