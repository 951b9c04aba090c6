// SPDX-License-Identifier: GPL-3.0-or-later
// One ffmpeg process recording an area of the X screen (x11grab, 60 captures a second) and the
// null sink's monitor together, so that every capture and every sound sample carry a time of the
// same clock (the system's real-time clock, in which `realTimeNow` also reads). The pictures are
// kept as FFV1 grey, the sound as it comes (16-bit stereo at 48 kHz), in one NUT file.
//
// While the benchmark runs a second process plays silence into the sink, so that the monitor
// delivers from the start and a player's first sound is seen when it comes, not when a sleeping
// sink wakes.
#pragma once

#include "tests/e2e/ChildProcess.h"

#include <QRect>
#include <memory>
#include <string>

namespace avsync {

// Seconds since the epoch on the clock ffmpeg stamps its captures with.
double realTimeNow();

class SinkKeepAlive {
public:
    SinkKeepAlive(const std::string& pulseServer, const std::string& sink);

private:
    std::unique_ptr<e2e::ChildProcess> m_process;
};

class Recorder {
public:
    // Starts recording `area` of `display` and the monitor of `sink` into `path`, with ffmpeg
    // pinned to `cpus` (taskset's list); returns once both inputs have settled (ffmpeg stamps the
    // first second of sound unevenly, and its first captures come in a burst).
    Recorder(const std::string& ffmpeg, const std::string& display, const QRect& area,
             const std::string& pulseServer, const std::string& sink, const std::string& path,
             const std::string& cpus);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Ends the recording (SIGINT: ffmpeg closes the file properly); false when ffmpeg had failed.
    bool finish();

private:
    std::unique_ptr<e2e::ChildProcess> m_process;
    bool m_finished = false;
};

} // namespace avsync
