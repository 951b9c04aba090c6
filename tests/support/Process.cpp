/*
 * Starts a program with its standard output on a pipe, collects that output to the end, then waits
 * for the exit code. Reading comes before waiting because a child that fills the pipe would block,
 * and the wait would never end.
 */
#include "tests/support/Process.h"

#include "tests/support/SpawnArguments.h"

#include <array>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the child gets the parent's environment through
// it.
extern char** environ;

namespace testsupport {

ProcessResult runProcess(const std::vector<std::string>& argv) {
    ProcessResult result;
    if (argv.empty())
        return result;

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order added, so the pipe is duplicated before its
    // original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    const auto args = spawnArguments(argv);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the read loop would never see end of file.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return result;
    }

    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer.data(), buffer.size());
        if (n > 0)
            result.output.append(buffer.data(), static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeFds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal leaves the exit code at -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace testsupport
