// SPDX-License-Identifier: GPL-3.0-or-later
// What saving a frame costs in memory beside what the program holds with the movie open: the main
// form (offscreen Qt) opens a movie through its open command and goes to a frame through the frame
// spin edit; the resident memory then is what the movie holds opened. The Save Image routine
// (SaveFrameBitmap: a frame reader, DrawDib context and frame bitmap of its own, the BMP written
// through a temporary file) then saves that frame, and its peak resident memory is read.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

#include <vector>

namespace bench {

class SaveMemoryBench : public Benchmark {
public:
    SaveMemoryBench(const Movie& movie, std::string path, std::vector<int> frames);
    void runOurs() override;
    void runPeers() override {}
    void report(const Report& report) const override;

private:
    struct Save {
        int frame = 0;
        double openMiB = 0; // resident with the movie open on the frame
        double peakMiB = 0; // the peak while saving it
    };
    Movie m_movie;
    std::string m_path;
    std::vector<int> m_frames;
    std::string m_failure = "not run";
    std::vector<Save> m_saves;
};

} // namespace bench
