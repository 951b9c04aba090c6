// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/Process.h"

#include "tests/support/SpawnArguments.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with both its output streams on pipes, collects what it writes until both pipes
// close, and only then reaps it. The child's environment is a filtered copy of this process's,
// which itself is never changed. The order matters: the parent gives up its write ends before it
// reads, and reads to the end before it waits, so that neither process blocks on the other.
extern char** environ;

namespace testsupport {
namespace {

std::vector<std::string> changedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The name is what stands before the first '='; an entry without one is compared whole.
        // Changed variables are left out here, and the loop below adds back those with a value, so
        // one without a value ends up removed.
        if (!changes.contains(entry.substr(0, entry.find('='))))
            entries.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value)
            entries.push_back(name + "=" + *value);
    return entries;
}

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const EnvironmentChanges& changes) {
    // The exit code starts at -1, which is what every early return reports.
    ProcessResult result;
    if (argv.empty())
        return result;

    int outFds[2];
    int errFds[2];
    if (pipe(outFds) != 0)
        return result;
    if (pipe(errFds) != 0) {
        close(outFds[0]);
        close(outFds[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFds[1], STDERR_FILENO);
    // The actions run in the order they were added, so the pipes are already on the standard
    // streams when their original descriptors are closed.
    for (const int fd : {outFds[0], outFds[1], errFds[0], errFds[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    const auto args = spawnArguments(argv);
    // Kept in a named variable because the pointer list made from it points into its strings.
    const std::vector<std::string> environment = changedEnvironment(changes);
    const auto env = spawnArguments(environment);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, reading would never reach the end of the pipe and the
    // loop below would not finish.
    close(outFds[1]);
    close(errFds[1]);
    if (spawned != 0) {
        close(outFds[0]);
        close(errFds[0]);
        return result;
    }

    // Both pipes are drained together, so that a child filling one never waits on the other.
    std::array<pollfd, 2> fds{{{outFds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}}};
    std::array<std::string*, 2> texts{&result.output, &result.errors};
    std::array<char, 1 << 16> buffer{};
    int open = 2;
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // poll passes over negative descriptors, which is how a finished pipe drops out. Any
            // event leads to a read, so a hang-up is seen as a read of 0 bytes once the rest has
            // been taken.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                texts[i]->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);

    // What it said stays in the test's log, as when it wrote there itself.
    std::fputs(result.errors.c_str(), stderr);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and keeps the -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace testsupport
