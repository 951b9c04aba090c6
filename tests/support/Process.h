// SPDX-License-Identifier: GPL-3.0-or-later
// Running a reference tool: the program and its arguments go straight to the new process, with
// no shell in between, so paths and filter strings need no quoting.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;  // -1 when the program could not be started or was killed
    std::string output; // everything it wrote to standard output
    std::string errors; // everything it wrote to standard error, also passed on to ours
};

// Changes to the environment a process starts with: a variable set to a value, or removed.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Runs `argv[0]` (looked up on PATH) with the rest of `argv` as its arguments, in this process's
// environment with `changes` made, and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const EnvironmentChanges& changes = {});

} // namespace testsupport
