// SPDX-License-Identifier: GPL-3.0-or-later
// The wave export of a 2-hour 44.1 kHz stereo track: the program's writer (TAVIWRITE: Create,
// CopyStream, Close, after the movie is opened as the program opens it) beside
// `ffmpeg -threads 1 -i movie -vn -c:a copy out.wav`, both on the same CPU (ours pinned with
// sched_setaffinity, FFmpeg started through taskset on it), run in turn, each side first in half
// of the runs, best of them: time and peak resident memory. The wave files go to /dev/shm when it
// has room, so that the disk's write-back, shared with whatever else runs, does not decide the
// figures.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Two hours of a 440 Hz tone, 16-bit stereo PCM at 44.1 kHz, in an AVI of its own (1.27 GB).
Movie waveMovie();

class WaveExportBench : public Benchmark {
public:
    WaveExportBench(const Movie& movie, std::string path, std::string ffmpeg, int runs);
    void runOurs() override;
    // Both sides are measured in turn with each other by runOurs().
    void runPeers() override {}
    void report(const Report& report) const override;

private:
    // One export by each side; false when one failed (the reason is kept).
    void runOurOnce(std::vector<double>& times);
    void runPeerOnce(std::vector<double>& times);

    Movie m_movie;
    std::string m_path;
    std::string m_ffmpeg;
    int m_runs;
    int m_cpu = 0;
    std::string m_dir; // where the wave files are written, and removed after every run
    Figure m_ours{"ours", {}, {}};
    Figure m_peer{"ffmpeg -c:a copy", {}, {}};
    double m_oursPeakMiB = 0;
    double m_peerPeakMiB = 0;
    std::uintmax_t m_oursBytes = 0;
    std::uintmax_t m_peerBytes = 0;
};

} // namespace bench
