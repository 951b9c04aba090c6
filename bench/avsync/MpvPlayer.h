// SPDX-License-Identifier: GPL-3.0-or-later
// mpv as the peer: one process for a whole case, idle with its window between plays, driven
// through its JSON IPC socket. Each play loads the movie at the range's start (`start`, with an
// exact seek) and ends at its end (`end`) or loops it (`ab-loop-a`, `ab-loop-b`); the window
// shows the movie's top left 418 x 196 unscaled, as the program's 419 x 196 panel shows a larger
// movie, so that both show the same pixels. With `wholePicture` it shows the whole movie scaled
// into the window instead, as it would for a user who gave it no crop: its CPU time then includes
// scaling every picture, and the recording finds no frame numbers. x11 output, PulseAudio, no
// hardware decoding, as many decoder threads as CPUs.
#pragma once

#include "bench/avsync/Player.h"
#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/XClient.h"

#include <memory>

namespace avsync {

class MpvPlayer final : public Player {
public:
    MpvPlayer(const std::string& movie, double fps, const std::string& display,
              const std::string& cpus, int threads, const std::string& pulseServer,
              const std::string& socketPath, bool wholePicture);
    ~MpvPlayer() override;
    bool ready() const { return m_socket >= 0; }

    std::string name() const override { return "mpv"; }
    QRect captureArea() override;
    void prepare(const Range& range) override;
    double play(const Range& range, bool loop) override;
    void stop() override;
    double cpuSeconds() override;
    std::optional<double> closeWindow() override;

private:
    void send(const std::string& command);

    std::string m_movie;
    double m_fps;
    std::unique_ptr<e2e::ChildProcess> m_process;
    e2e::XClient m_x;
    int m_socket = -1;
};

} // namespace avsync
