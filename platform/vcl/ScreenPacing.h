// SPDX-License-Identifier: GPL-3.0-or-later
// Showing changed pixels at the pace of the screen. Internal to the library.
//
// A control whose surface changed (drawn outside a paint cycle, or invalidated) asks for it to be
// shown. After a quiet frame it shows at the next pass of the event loop, as any change; what
// comes faster than the screen refreshes is shown together once a frame. A loop that draws a few
// thousand frames a second (the stepping buttons held) then pays for the screen's sixty, not for
// a repaint and a flush of every frame, and still shows the last one within a frame. User-interface
// thread only.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/WidgetSet.h"

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace vcl {
class TControl;
}

namespace vcl::detail {

class ScreenPacing {
public:
    ScreenPacing();

    // Shows `area` of `control`'s window at the next pass, or at the next frame when something
    // was shown less than a frame ago.
    void show(TControl& control, const TRect& area);
    // Drops what `control`, which is going, still had to show.
    void forget(const TControl& control);

private:
    void showPending();

    using Clock = std::chrono::steady_clock;
    Clock::duration m_frame;
    Clock::time_point m_lastShown;
    std::unique_ptr<WSTimer> m_nextFrame;
    std::vector<std::pair<TControl*, TRect>> m_pending;
};

// The pacing of the screen object's screen; null without a screen object.
ScreenPacing* screenPacing();

} // namespace vcl::detail
