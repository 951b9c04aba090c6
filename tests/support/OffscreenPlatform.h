// SPDX-License-Identifier: GPL-3.0-or-later
// Qt tests draw on the offscreen platform unless the caller chose another one; test discovery
// runs the executables without CTest's environment, so the choice is made in the process.
#pragma once

#include <cstdlib>

namespace testsupport {

inline void chooseOffscreenPlatform() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

} // namespace testsupport
