// SPDX-License-Identifier: GPL-3.0-or-later
// A private accessibility bus for one test, and the screen reader's view of a program on it: a
// D-Bus session bus of the test's own with AT-SPI's bus launcher on it, and atspi_probe.py, which
// reads the program's accessible tree, does actions and listens for events through pyatspi. The
// buses end with this object.
#pragma once

#include "tests/e2e/ChildProcess.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class AccessibilityBus {
public:
    // Starts the buses, with their sockets in `folder`, for the programs on the X server
    // `display`; throws std::runtime_error when the session bus does not come up.
    AccessibilityBus(const std::string& folder, const std::string& display);
    ~AccessibilityBus();

    // What a program needs in its environment to be seen on this bus.
    std::map<std::string, std::string> programEnvironment() const;

    // Runs the probe with `arguments` and returns its answer; nothing when it fails (its reason
    // on standard error).
    std::optional<std::string> probe(const std::vector<std::string>& arguments);

    // A probe listening in the background ("watch"): made once it listens, its answer once it
    // has ended.
    class Watch {
    public:
        Watch(AccessibilityBus& bus, const std::vector<std::string>& arguments);
        std::optional<std::string> answer();

    private:
        std::string m_answerFile;
        std::unique_ptr<ChildProcess> m_probe;
    };

private:
    std::string m_folder;
    std::string m_address;
    std::unique_ptr<ChildProcess> m_sessionBus;
    std::unique_ptr<ChildProcess> m_launcher;
    int m_probes = 0;
};

} // namespace e2e
