// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a movie: AVIFileOpen + AVIFileGetStream + AVIStreamInfo against libavformat's
// avformat_open_input + avformat_find_stream_info, in this process, warm page cache.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"

#include <cstdint>

namespace bench {

class OpenBench : public Benchmark {
public:
    OpenBench(const Movie& movie, std::string path, int repeats);
    void runOurs() override;
    void runPeers() override;
    void report(const Report& report) const override;

private:
    Movie m_movie;
    std::string m_path;
    int m_repeats;
    Figure m_ours{"AVIFile", {}, "not run"};
    Figure m_peer{"libavformat", {}, "not run"};
    std::int64_t m_indexEntries = 0;
    double m_oursHeldBytes = 0; // heap an open movie holds
};

} // namespace bench
