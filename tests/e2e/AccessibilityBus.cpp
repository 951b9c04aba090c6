// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/AccessibilityBus.h"

#include <fstream>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace e2e {

namespace {

// Reads what `fd` gets up to the first line end, waiting at most ten seconds.
std::string firstLine(int fd) {
    // On a timeout, end of file or read error the part read so far is returned without its line
    // end, and that missing '\n' is how the caller recognises failure.
    std::string line;
    pollfd readable{fd, POLLIN, 0};
    while (line.empty() || line.back() != '\n') {
        // The timeout starts anew for each byte.
        if (poll(&readable, 1, 10000) <= 0)
            break;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        line += c;
    }
    return line;
}

// Gives an empty string when the file cannot be opened, which lets a caller poll for a file that
// the probe has yet to create.
std::string contents(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

AccessibilityBus::AccessibilityBus(const std::string& folder, const std::string& display)
    : m_folder(folder) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("cannot create a pipe for the session bus");
    // The bus writes its address once it accepts connections.
    m_sessionBus = std::make_unique<ChildProcess>(
        std::vector<std::string>{STILLPICK_DBUS_DAEMON, "--session", "--nofork",
                                 "--address=unix:path=" + folder + "/session-bus",
                                 "--print-address=" + std::to_string(pipeFds[1])},
        std::map<std::string, std::string>{}, pipeFds[1]);
    // Only the bus should hold the write end now. If it dies early, the read sees the end of the
    // pipe at once and does not have to wait for the timeout.
    close(pipeFds[1]);
    m_address = firstLine(pipeFds[0]);
    close(pipeFds[0]);
    // Throwing here still ends a bus that was started, since m_sessionBus is already constructed
    // and gets destroyed.
    if (m_address.empty() || m_address.back() != '\n')
        throw std::runtime_error("the session bus did not start");
    m_address.pop_back();
    // The launcher starts the accessibility bus and names it on the session bus, where programs
    // and the probe ask for it.
    m_launcher = std::make_unique<ChildProcess>(
        std::vector<std::string>{STILLPICK_ATSPI_BUS_LAUNCHER, "--launch-immediately"},
        std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", m_address},
                                           {"XDG_RUNTIME_DIR", folder},
                                           {"DISPLAY", display}});
}

AccessibilityBus::~AccessibilityBus() {
    // The accessibility bus goes with its launcher, the registry with the session bus.
    m_launcher.reset();
    m_sessionBus.reset();
}

std::map<std::string, std::string> AccessibilityBus::programEnvironment() const {
    // The Qt variable turns accessibility on in the program without waiting for an assistive tool
    // to be announced.
    return {{"DBUS_SESSION_BUS_ADDRESS", m_address}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
}

std::optional<std::string> AccessibilityBus::probe(const std::vector<std::string>& arguments) {
    // The counter is shared with Watch, so a probe run while a watch is listening writes to a file
    // of its own.
    const std::string answerFile = m_folder + "/probe" + std::to_string(++m_probes);
    std::vector<std::string> argv{STILLPICK_SYSTEM_PYTHON, STILLPICK_ATSPI_PROBE, answerFile};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess probe(argv, {{"DBUS_SESSION_BUS_ADDRESS", m_address}});
    // waitForExit gives nullopt on a timeout or a death by signal, which also differs from 0. A
    // probe still running is ended by its destructor on return.
    if (probe.waitForExit(60s) != 0)
        return std::nullopt;
    return contents(answerFile);
}

AccessibilityBus::Watch::Watch(AccessibilityBus& bus, const std::vector<std::string>& arguments)
    : m_answerFile(bus.m_folder + "/probe" + std::to_string(++bus.m_probes)) {
    std::vector<std::string> argv{STILLPICK_SYSTEM_PYTHON, STILLPICK_ATSPI_PROBE, m_answerFile,
                                  "watch"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_probe = std::make_unique<ChildProcess>(
        argv, std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", bus.m_address}});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // rfind with position 0 tests for a prefix. The wait also ends when the probe exits or 20
    // seconds pass; nothing is thrown, and a failed probe shows only in answer().
    while (contents(m_answerFile).rfind("listening\n", 0) != 0 && m_probe->running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
}

std::optional<std::string> AccessibilityBus::Watch::answer() {
    if (m_probe->waitForExit(60s) != 0)
        return std::nullopt;
    std::string text = contents(m_answerFile);
    // Drops the "listening" line. Without any line end, npos + 1 wraps to 0 and the whole text is
    // returned.
    return text.substr(text.find('\n') + 1);
}

} // namespace e2e
