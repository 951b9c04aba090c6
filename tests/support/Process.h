// Running a reference tool: the program and its arguments go straight to the new process, with
// no shell in between, so paths and filter strings need no quoting.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;  // -1 when the program could not be started or was killed
    std::string output; // everything it wrote to standard output
};

// Runs `argv[0]` (looked up on PATH) with the rest of `argv` as its arguments and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv);

} // namespace testsupport
