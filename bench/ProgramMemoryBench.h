// SPDX-License-Identifier: GPL-3.0-or-later
// What the program holds: the main form (offscreen Qt) opens a movie through its open command,
// jumps to its last frame through the frame spin edit, and closes; the process's resident memory
// is read before the open, after the jump and after the form with its movie is gone, then once
// more after a second open, jump and close.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

namespace bench {

class ProgramMemoryBench : public Benchmark {
public:
    ProgramMemoryBench(const Movie& movie, std::string path);
    void runOurs() override;
    void runPeers() override {}
    void report(const Report& report) const override;

private:
    Movie m_movie;
    std::string m_path;
    std::string m_failure = "not run";
    double m_startMiB = 0;
    double m_beforeMiB = 0;
    double m_openMiB = 0;
    double m_jumpMiB = 0;
    double m_closedMiB = 0;
    double m_closedAgainMiB = 0;
};

} // namespace bench
