// SPDX-License-Identifier: GPL-3.0-or-later
// Letting the toolkit's event loop run until what changed is on the screen: a change shows at the
// next pass, or within a frame of the screen (60 Hz) when something showed less than a frame
// before it.
#pragma once

#include "platform/vcl/Forms.h"

#include <chrono>

namespace testsupport {

inline void showChanges() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(20);
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        vcl::Application->HandleMessage(std::chrono::ceil<std::chrono::milliseconds>(end - now));
    vcl::Application->ProcessMessages();
}

} // namespace testsupport
