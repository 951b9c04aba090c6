// SPDX-License-Identifier: GPL-3.0-or-later
// The real program (build/app/stillpick) with one movie, opened from its command line on the
// end-to-end tests' private X server, pinned to the given CPUs, playing through its own Play,
// Loop and Stop buttons with the range typed into its "Play From:" and "Play To:" boxes.
#pragma once

#include "bench/avsync/Player.h"
#include "tests/e2e/ProgramWindow.h"

namespace avsync {

class StillpickPlayer final : public e2e::ProgramWindow, public Player {
public:
    // Starts the program; `ready` says whether its window came up.
    StillpickPlayer(const std::string& movie, int frames, const std::string& cpus,
                    const std::string& pulseServer);
    bool ready() const { return m_window != 0; }
    const std::string& display() const { return m_server.display(); }

    std::string name() const override { return "Stillpick"; }
    QRect captureArea() override;
    void prepare(const Range& range) override;
    double play(const Range& range, bool loop) override;
    void stop() override;
    double cpuSeconds() override;
    std::optional<double> closeWindow() override;

private:
    void TestBody() override {}
    std::vector<std::string> programCommand() const override;
    void typeInto(const QPoint& editText, const std::string& text);

    std::string m_cpus;
    int m_frames;
};

} // namespace avsync
