// SPDX-License-Identifier: GPL-3.0-or-later
// A PulseAudio server of the test's own: no configuration of the machine's, a private runtime
// directory and socket, one null sink whose monitor the test records. Nothing is assumed to run
// already; the server ends with the object, or earlier by `kill`, and `start` runs a new one on
// the same address.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct pa_simple;

namespace mcitest {

class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Empty when the server runs; else why it could not be started.
    const std::string& failure() const { return m_failure; }
    // Kills the server at once, as a crash would (SIGKILL), and waits for it to be gone.
    void kill();
    // Stops the server where it is (SIGSTOP), as a hung one would be, and lets it go on (SIGCONT).
    void pause();
    void resume();
    // Starts a new server on the same address (after `kill`); see `failure`.
    void start();
    // The value for PULSE_SERVER.
    std::string address() const { return "unix:" + m_dir + "/native"; }
    static constexpr const char* sink = "stillpick_test";

private:
    std::string m_dir;
    pid_t m_pid = -1;
    std::string m_failure;
};

// Records the sink's monitor on a thread of its own: 16-bit stereo at 44.1 kHz, in blocks of
// 10 ms, each with the steady-clock time at which it arrived.
class MonitorRecorder {
public:
    static constexpr int rate = 44100;
    static constexpr int blockFrames = rate / 100;
    struct Block {
        std::chrono::steady_clock::time_point arrived;
        std::vector<std::int16_t> samples; // interleaved left, right
    };

    explicit MonitorRecorder(const std::string& server);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    bool recording() const { return m_connection != nullptr; }
    // Waits until the monitor delivers (a sink that has been idle may first finish a long sleep);
    // false when it does not within 10 s.
    bool waitForSound() const;
    // Ends the recording and hands over what it holds.
    std::vector<Block> finish();

private:
    pa_simple* m_connection = nullptr;
    std::vector<Block> m_blocks; // the recording thread's until it has ended
    std::atomic<int> m_arrived{0};
    std::jthread m_thread;
};

// The amplitude of `frequency` in a block (a Goertzel filter over its left channel), as a share of
// full scale.
double toneLevel(const std::vector<std::int16_t>& samples, double frequency, int rate);

} // namespace mcitest
