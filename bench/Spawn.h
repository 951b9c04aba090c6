// SPDX-License-Identifier: GPL-3.0-or-later
// Running a reference tool and timing it from spawn to exit. The arguments go straight to the
// new process (no shell), its standard output goes to a file (by default nowhere), its standard
// error stays the benchmark's, so a failing tool says why.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct TimedRun {
    int exitCode = -1; // -1 when the program could not be started or was killed
    double seconds = 0;
};

TimedRun runTimed(const std::vector<std::string>& argv,
                  const std::string& stdoutPath = "/dev/null");

} // namespace bench
