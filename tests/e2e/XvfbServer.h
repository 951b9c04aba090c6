// SPDX-License-Identifier: GPL-3.0-or-later
// A private X server for one test: Xvfb on a display number it picks itself, 1280 x 1024 in
// 24-bit colour, no window manager. The server ends with this object.
#pragma once

#include "tests/e2e/ChildProcess.h"

#include <memory>
#include <string>

namespace e2e {

class XvfbServer {
public:
    // Starts the server and waits until it accepts connections; throws std::runtime_error when it
    // does not come up.
    XvfbServer();

    // The DISPLAY value of the server, e.g. ":3".
    const std::string& display() const { return m_display; }

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_display;
};

} // namespace e2e
