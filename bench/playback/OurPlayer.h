// SPDX-License-Identifier: GPL-3.0-or-later
// The "AVIVideo" device playing a range of a movie into a window of 960 x 540 on Qt's offscreen
// platform, through the sound server the environment names, with the process's threads (and so the
// device's, which inherit it) pinned to the given CPUs.
#pragma once

#include "bench/BenchMedia.h"

#include <string>

namespace bench {

struct PlayResult {
    int dropped = 0;
    double cpuMsPerSecond = 0;
    double meanOffsetMs = 0;
    double worstOffsetMs = 0;
    double firstPictureMs = 0;
    double longestHoldMs = 0; // the longest time between two paints of the range played once
    double loopGapMs = 0;
};

PlayResult playWithDevice(const std::string& path, const Movie& movie, const std::string& cpus);

} // namespace bench
