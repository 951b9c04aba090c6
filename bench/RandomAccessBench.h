// SPDX-License-Identifier: GPL-3.0-or-later
// Random access: a fresh frame reader for each of a fixed set of random frames (what a jump costs
// when nothing decoded before helps), mean and worst, against FFmpeg's
// frame-accurate extraction (libavformat seek + decode in this process, and `ffmpeg -ss` with
// accurate seek) and against OpenCV's CAP_PROP_POS_FRAMES + read() on the same frames.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

#include <vector>

namespace bench {

class RandomAccessBench : public Benchmark {
public:
    RandomAccessBench(const Movie& movie, std::string path, Tools tools, int count);
    void runOurs() override;
    void runPeers() override;
    void report(const Report& report) const override;

private:
    void runLibav();
    void runFfmpegTool();
    void runOpenCv();

    Movie m_movie;
    std::string m_path;
    Tools m_tools;
    std::vector<int> m_frames;
    int m_threads; // libav's decoder threads: as many as ours
    std::vector<double> m_oursMs;
    Figure m_ours{"AVIFile", {}, "not run"};
    Figure m_libav{"libav seek+decode", {}, "not run"};
    Figure m_ffmpeg{"ffmpeg -ss (net)", {}, "not run"};
    Figure m_opencv{"OpenCV", {}, "not run"};
    Figure m_oursWorst{"AVIFile", {}, "not run"};
    Figure m_libavWorst{"libav seek+decode", {}, "not run"};
    Figure m_opencvWorst{"OpenCV", {}, "not run"};
    double m_ffmpegStartupMs = 0;
    double m_ffmpegWallMs = 0;
    double m_worstPsnr = 0;
    int m_worstPsnrFrame = -1;
    int m_opencvFailures = 0;
};

} // namespace bench
