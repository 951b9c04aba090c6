// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping: the frame reader over frames 0..299 forwards, against FFmpeg's decoding and conversion
// to bgr24 with its start-up subtracted, both with one thread per CPU this process may use (run
// the benchmark under taskset to choose them), and for long GOPs against FFmpeg's decoding alone
// too; and 299..0 backwards, against forwards. Also the peak resident memory of the forward runs
// beside FFmpeg's.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

namespace bench {

struct SteppingRun {
    double framesPerSecond = 0;
    double slowestStepMs = 0;
    long pageFaults = 0; // minor page faults during the timed steps
};

// Opens the movie, shows frame `first` (untimed: the user has arrived there), then steps one frame
// at a time to `last`, either way, and times those steps with a fresh reader.
SteppingRun timeFrameReaderStepping(const std::string& path, int first, int last);

// The run of the two with more frames per second.
SteppingRun faster(const SteppingRun& a, const SteppingRun& b);

// The best of `runs` runs of timeFrameReaderStepping.
// This is the frame reader's own rate that anything stepping through more layers is compared with.
// Throws std::runtime_error when the AVIFile layer fails.
SteppingRun measureFrameReaderStepping(const std::string& path, int first, int last, int runs);

class SteppingBench : public Benchmark {
public:
    // `longGop`: also against the decoder alone.
    SteppingBench(const Movie& movie, std::string path, Tools tools, int frames, bool longGop);
    void runOurs() override;
    void runPeers() override;
    void report(const Report& report) const override;

private:
    static constexpr int rounds = 5; // forward runs of each side, in turn

    Movie m_movie;
    std::string m_path;
    Tools m_tools;
    int m_frames;
    int m_threads; // ours and FFmpeg's
    SteppingRun m_forward;
    SteppingRun m_backward;
    std::string m_oursFailure = "not run";
    Figure m_ffmpeg{"ffmpeg -threads N", {}, "not run"};
    bool m_longGop;
    Figure m_decoderAlone{"ffmpeg -f null", {}, "not run"};
    double m_forwardPeakMiB = 0;
    double m_ffmpegPeakMiB = 0;
    double m_ffmpegAllMs = 0;
    double m_ffmpegOneMs = 0;
};

} // namespace bench
