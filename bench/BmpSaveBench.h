// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a frame as a BMP file: the program's SaveFrameBitmap (a DrawDib context and a frame reader
// of its own, the frame drawn into the frame bitmap, the file written whole) against decoding the
// same frame alone with a fresh frame reader, in this process. The ratio says what share of the
// save the decoding is.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

namespace bench {

class BmpSaveBench : public Benchmark {
public:
    BmpSaveBench(const Movie& movie, std::string path, int frame, int repeats);
    void runOurs() override;
    void runPeers() override;
    void report(const Report& report) const override;

private:
    Movie m_movie;
    std::string m_path;
    int m_frame;
    int m_repeats;
    Figure m_save{"SaveFrameBitmap", {}, "not run"};
    Figure m_decode{"frame reader", {}, "not run"};
};

} // namespace bench
