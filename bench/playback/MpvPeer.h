// SPDX-License-Identifier: GPL-3.0-or-later
// mpv playing the same range as the device: x11 output on an Xvfb server of its own, PulseAudio
// output to the benchmark's server, pinned to the same CPUs with the same decoder threads. A Lua
// script inside mpv samples its A/V difference and drop counters and times its first picture and
// its loop restarts.
#pragma once

#include "bench/BenchMedia.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace bench {

struct PeerResult {
    std::optional<int> dropped;
    std::optional<double> cpuMsPerSecond;
    std::optional<double> meanOffsetMs;
    std::optional<double> worstOffsetMs;
    std::optional<double> firstPictureMs;
    std::optional<double> loopGapMs;
    std::string why; // what stopped a missing figure
};

class MpvPeer {
public:
    explicit MpvPeer(std::string pulseServer);
    ~MpvPeer();
    MpvPeer(const MpvPeer&) = delete;
    MpvPeer& operator=(const MpvPeer&) = delete;

    PeerResult play(const std::string& path, const Movie& movie, const std::string& cpus,
                    int threads) const;

private:
    std::string m_pulseServer;
    std::string m_display;
    std::string m_script;
    pid_t m_xvfb = -1;
};

} // namespace bench
