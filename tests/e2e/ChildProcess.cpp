// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/ChildProcess.h"

#include "tests/support/SpawnArguments.h"

#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a program with posix_spawnp and then waits for it, stops it or ends it by signals. The
// methods share m_reaped and m_status: once waitpid has collected the process its pid may be
// reused, so the destructor sends no signal after that. running() collects without blocking, and
// waitForExit() polls it.
extern char** environ;

namespace e2e {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment, int keepFd) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited variables that the caller sets are left out, so no name appears twice.
        if (!environment.contains(name))
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        envStrings.push_back(name + "=" + value);

    const auto args = testsupport::spawnArguments(argv);
    const auto env = testsupport::spawnArguments(envStrings);

    if (keepFd >= 0) {
        // A descriptor marked close-on-exec would be gone in the new program.
        const int flags = fcntl(keepFd, F_GETFD);
        fcntl(keepFd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    const int result = posix_spawnp(&m_pid, args[0], nullptr, nullptr, args.data(), env.data());
    if (result != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
}

ChildProcess::~ChildProcess() {
    if (m_reaped)
        return;
    kill(m_pid, SIGTERM);
    // waitForExit also gives nullopt for a process killed by SIGTERM, so m_reaped decides whether
    // SIGKILL is still needed.
    if (!waitForExit(std::chrono::seconds(2)) && !m_reaped) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
    }
}

void ChildProcess::pause() {
    kill(m_pid, SIGSTOP);
    int status = 0;
    // Waits until the stop has taken effect. If the process ended instead, this call has consumed
    // its status, which must be kept here.
    if (waitpid(m_pid, &status, WUNTRACED) == m_pid && !WIFSTOPPED(status)) {
        m_reaped = true;
        m_status = status;
    }
}

void ChildProcess::resume() {
    kill(m_pid, SIGCONT);
}

bool ChildProcess::running() {
    if (!m_reaped && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_reaped = true;
    return !m_reaped;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(m_status))
        return std::nullopt;
    return WEXITSTATUS(m_status);
}

} // namespace e2e
