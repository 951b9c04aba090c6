// SPDX-License-Identifier: GPL-3.0-or-later
// A child process that the test owns: started with extra environment variables and extra open
// file descriptors, killed when its owner goes out of scope without having waited for it.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

class ChildProcess {
public:
    // Starts `argv[0]` (a path, or a name looked up on PATH) with the current environment plus
    // `environment`, which overrides variables of the same name. `keepFd`, when not -1, stays open
    // in the child under the same number. Throws std::runtime_error when the program cannot start.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment = {}, int keepFd = -1);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // The exit code once the process has ended normally within `timeout`; nothing when it is still
    // running then, or when it was ended by a signal.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // Stops the process (SIGSTOP) and returns once it has stopped; `resume` lets it go on. What
    // reaches it meanwhile waits for it, as it would behind a busy moment.
    void pause();
    void resume();

    bool running();

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

} // namespace e2e
