// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a range of frames as BMP files: the program's SaveFrameRange (the Save Images command
// after its dialog: one frame reader decoding in order, the files written on writer threads, the
// progress window on Qt's offscreen platform) beside
// `ffmpeg -threads N -filter_threads N -i movie -vf select='between(n,F,T)' -vsync 0 -frames:v K
// out_%05d.bmp` (-frames:v ends it at the range's end rather than decoding the rest), on the first
// one and the first four CPUs this process may use: both sides get the same CPUs (this thread's
// affinity, which the decoder threads, the writer threads and FFmpeg inherit) and N is their
// count. The sides run in turn, each first in half of the runs, best of them. The files go to
// /dev/shm when it has room, so that the disk's write-back, shared with whatever else runs, does
// not decide the figures; they are removed after every run.
//
// RangeMemoryBench: the peak resident memory over a 10 000-frame range against a 1000-frame one
// (flat: the same), and FFmpeg's for the same range.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

#include <string>
#include <vector>

namespace bench {

// 100 frames of uncompressed 1080p, bottom-up BGR as video cameras' AVI writers store it (622 MB).
Movie rawMovie();

class RangeSaveBench : public Benchmark {
public:
    RangeSaveBench(const Movie& movie, std::string path, std::string ffmpeg, int frames, int runs);
    // Both sides are measured in turn with each other by runOurs().
    void runOurs() override;
    void runPeers() override {}
    void report(const Report& report) const override;

private:
    struct Result {
        int cpus = 0;
        Figure ours{"ours", {}, {}};
        Figure peer{"ffmpeg select", {}, {}};
    };

    Movie m_movie;
    std::string m_path;
    std::string m_ffmpeg;
    int m_frames;
    int m_runs;
    std::vector<Result> m_results;
};

class RangeMemoryBench : public Benchmark {
public:
    RangeMemoryBench(const Movie& movie, std::string path, Tools tools, int frames);
    void runOurs() override;
    void runPeers() override;
    void report(const Report& report) const override;

private:
    Movie m_movie;
    std::string m_path;
    Tools m_tools;
    int m_frames;
    std::string m_why;
    double m_before = 0;    // resident before the ranges, Qt and the movie loaded
    double m_peakShort = 0; // peak over a range of a tenth as many frames
    double m_peakLong = 0;  // peak over the whole range
    double m_peerPeak = 0;  // FFmpeg's
};

} // namespace bench
