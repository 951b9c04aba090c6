// SPDX-License-Identifier: GPL-3.0-or-later
// A player the benchmark drives as a user would: the real program through its window, or mpv.
// Both run pinned to the same CPUs, on the same X server and sound server.
#pragma once

#include <QRect>
#include <optional>
#include <string>

namespace avsync {

struct Range {
    int from = 0;
    int to = 0;
};

class Player {
public:
    virtual ~Player() = default;
    virtual std::string name() const = 0;
    // Where the recorded area of the movie (Pattern.h) shows, in root coordinates.
    virtual QRect captureArea() = 0;
    // Makes ready to play `range`: the range set, a picture outside it (or none) shown.
    virtual void prepare(const Range& range) = 0;
    // Starts playing `range`, once or in a loop; the recorder's-clock time of the click.
    virtual double play(const Range& range, bool loop) = 0;
    virtual void stop() = 0;
    // The CPU time the player's process has used so far, from /proc.
    virtual double cpuSeconds() = 0;
    // Asks the window to close as a window manager would; the milliseconds until the process
    // has ended, or empty when it has not within 10 s.
    virtual std::optional<double> closeWindow() = 0;
};

// User and system time of process `pid` so far, from /proc/PID/stat; 0 when it has gone.
double processCpuSeconds(int pid);

} // namespace avsync
