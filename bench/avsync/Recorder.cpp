// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/Recorder.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>

using namespace std::chrono_literals;

namespace avsync {

// Runs the outside processes that a measurement needs and reads the clock that ties them together.
// One process feeds zeros to the sink for as long as its object lives; the other writes the screen
// area and the sink's monitor to one file. The recorder's constructor blocks until the inputs have
// settled, and finish() must come before the file is read.
double realTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

SinkKeepAlive::SinkKeepAlive(const std::string& pulseServer, const std::string& sink)
    : m_process(std::make_unique<e2e::ChildProcess>(
          std::vector<std::string>{"pacat", "--playback", "--raw", "--format=s16le", "--rate=48000",
                                   "--channels=2", "--device=" + sink,
                                   "--client-name=avsync-keepalive", "/dev/zero"},
          std::map<std::string, std::string>{{"PULSE_SERVER", pulseServer}})) {}

Recorder::Recorder(const std::string& ffmpeg, const std::string& display, const QRect& area,
                   const std::string& pulseServer, const std::string& sink, const std::string& path,
                   const std::string& cpus) {
    const std::string size = std::to_string(area.width()) + "x" + std::to_string(area.height());
    // The form x11grab takes for an offset area: display :5 at (10, 20) becomes ":5+10,20".
    const std::string screen =
        display + "+" + std::to_string(area.x()) + "," + std::to_string(area.y());
    m_process = std::make_unique<e2e::ChildProcess>(
        std::vector<std::string>{
            "taskset", "-c", cpus, ffmpeg, "-nostdin", "-v", "error", "-y",
            // The captures and the sound keep the times their devices gave them.
            "-thread_queue_size", "4096", "-f", "x11grab", "-framerate", "60", "-draw_mouse", "0",
            "-video_size", size, "-i", screen, "-thread_queue_size", "4096", "-f", "pulse",
            "-sample_rate", "48000", "-channels", "2", "-fragment_size", "1920", "-i",
            sink + ".monitor", "-map", "0:v", "-map", "1:a", "-c:v", "ffv1", "-pix_fmt", "gray",
            "-enc_time_base:v", "-1", "-c:a", "copy", "-copyts", "-fps_mode", "passthrough", "-f",
            "nut", path},
        std::map<std::string, std::string>{{"PULSE_SERVER", pulseServer}});
    std::this_thread::sleep_for(3s);
}

Recorder::~Recorder() {
    finish();
}

// Only the first call does the work; later ones, the destructor's among them, return true at once
// and send no second signal.
bool Recorder::finish() {
    if (m_finished)
        return true;
    m_finished = true;
    // A process that ended before it was asked to counts as a failed recording.
    if (!m_process->running())
        return false;
    kill(m_process->pid(), SIGINT);
    // An exit within 10 s counts as success whatever its code.
    const auto code = m_process->waitForExit(10s);
    return code.has_value();
}

} // namespace avsync
