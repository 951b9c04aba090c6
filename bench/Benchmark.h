// SPDX-License-Identifier: GPL-3.0-or-later
// One benchmark of the run: our side and the peers' side, measured apart so that the process's
// peak memory after every benchmark's runOurs() belongs to the AVIFile layer alone.
#pragma once

#include "bench/Report.h"

#include <string>

namespace bench {

// Where the reference tools are.
struct Tools {
    std::string ffmpeg;
    std::string python;
    std::string opencvScript;
    // A library that, preloaded, makes a process count the CPUs it may use, not all online.
    std::string usableCpus;
};

class Benchmark {
public:
    virtual ~Benchmark() = default;
    // Measures the AVIFile layer only. Catches its own failures and keeps them for report().
    virtual void runOurs() = 0;
    // Measures the reference tools on the same movie and frames.
    virtual void runPeers() = 0;
    virtual void report(const Report& report) const = 0;
};

} // namespace bench
