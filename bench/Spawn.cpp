// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Spawn.h"

#include "bench/Timing.h"
#include "tests/support/SpawnArguments.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Runs a program with its input and output redirected and measures the time until it has been
// reaped. When the command is empty or the spawn fails, the result keeps its default exit code of
// -1 and zero seconds.
extern char** environ;

namespace bench {

TimedRun runTimed(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    TimedRun run;
    if (argv.empty())
        return run;

    const auto args = testsupport::spawnArguments(argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;

    int status = 0;
    // A signal can interrupt the wait with EINTR; waiting again keeps the time from being cut
    // short.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.seconds = secondsSince(start);
    // A child killed by a signal keeps exit code -1, though its seconds are filled in.
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace bench
