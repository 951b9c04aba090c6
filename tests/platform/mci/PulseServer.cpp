// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/mci/PulseServer.h"

#include "tests/support/SpawnArguments.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <pulse/simple.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a private PulseAudio process and records what its null sink plays, so that tests can
// measure sound without an audio device. The constructor makes the directory that the socket lives
// in, and start spawns the server and polls until a client connects; the outcome is left in
// m_failure, not thrown. A recorder then connects to the sink's monitor and fills its blocks on a
// thread, which has to be joined before they are read. The tone measure works on one such block at
// a time.
extern char** environ;

namespace mcitest {

PulseServer::PulseServer() {
    char pattern[] = "/tmp/stillpick_pulse_XXXXXX";
    if (!mkdtemp(pattern)) {
        m_failure = "no temporary directory";
        return;
    }
    m_dir = pattern;
    start();
}

void PulseServer::start() {
    if (m_pid > 0)
        return;
    m_failure.clear();
    const std::string socket =
        "module-native-protocol-unix auth-anonymous=1 socket=" + m_dir + "/native";
    const std::string sinkModule = std::string("module-null-sink sink_name=") + sink;
    // Staying in the foreground keeps m_pid the server's own process, which the signals and
    // waitpid rely on; without an idle exit it also survives the gaps between clients.
    const std::vector<std::string> argv = {"pulseaudio",
                                           "-n",
                                           "--daemonize=no",
                                           "--exit-idle-time=-1",
                                           "--use-pid-file=no",
                                           "--disable-shm=yes",
                                           "--log-level=error",
                                           "-L",
                                           socket,
                                           "-L",
                                           sinkModule};
    // The server's own files (cookie, state) go to the private directory too.
    std::vector<std::string> env = {
        "HOME=" + m_dir, "XDG_RUNTIME_DIR=" + m_dir, "PULSE_RUNTIME_PATH=" + m_dir,
        "XDG_CONFIG_HOME=" + m_dir,
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin")};
    const auto args = testsupport::spawnArguments(argv);
    const auto envp = testsupport::spawnArguments(env);
    // The call returns an error number, and m_pid is unspecified after a failure, hence the reset
    // to -1.
    if (posix_spawnp(&m_pid, "pulseaudio", nullptr, nullptr, args.data(), envp.data()) != 0) {
        m_pid = -1;
        m_failure = "pulseaudio could not be started";
        return;
    }
    // Ready once a client gets through; the server may take a while on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, 44100, 2};
    const std::string server = m_dir + "/native";
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. Once it has been reaped its pid may be reused,
        // so m_pid is cleared before anything can signal it.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_failure = "pulseaudio exited at start";
            return;
        }
        // The file alone proves little: one left by a killed server still lies in the directory.
        // Only a completed connection counts as ready.
        if (std::filesystem::exists(server)) {
            if (pa_simple* probe =
                    pa_simple_new(server.c_str(), "probe", PA_STREAM_PLAYBACK, nullptr, "probe",
                                  &sampleFormat, nullptr, nullptr, nullptr)) {
                pa_simple_free(probe);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_failure = "pulseaudio did not answer within 30 s";
}

void PulseServer::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // Reaping here means the old process is gone before start reuses its socket path.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_failure = "killed";
}

void PulseServer::pause() {
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

void PulseServer::resume() {
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

PulseServer::~PulseServer() {
    // A stopped process acts on SIGTERM only once it is continued; without this the waitpid below
    // would block.
    resume();
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

MonitorRecorder::MonitorRecorder(const std::string& server) {
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, rate, 2};
    // Small fragments, so that each block arrives close to when it played.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = blockFrames * 4;
    const std::string monitor = std::string(PulseServer::sink) + ".monitor";
    // Drops the scheme: "unix:/tmp/x/native" becomes "/tmp/x/native". Without a colon, npos + 1
    // wraps to 0 and the whole string is kept.
    const std::string path = server.substr(server.find(':') + 1);
    m_connection = pa_simple_new(path.c_str(), "recorder", PA_STREAM_RECORD, monitor.c_str(),
                                 "monitor", &sampleFormat, nullptr, &attr, nullptr);
    if (!m_connection)
        return;
    m_thread = std::jthread([this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            Block block{{}, std::vector<std::int16_t>(blockFrames * 2)};
            // The size is in bytes: 441 frames of two 16-bit samples are 1764, the same as
            // fragsize.
            if (pa_simple_read(m_connection, block.samples.data(), block.samples.size() * 2,
                               nullptr) < 0)
                return;
            block.arrived = std::chrono::steady_clock::now();
            ++m_arrived;
            m_blocks.push_back(std::move(block));
        }
    });
}

MonitorRecorder::~MonitorRecorder() {
    // The thread reads from m_connection, so it must end before the connection is freed.
    finish();
    if (m_connection)
        pa_simple_free(m_connection);
}

bool MonitorRecorder::waitForSound() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_arrived < 5) {
        if (!recording() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<MonitorRecorder::Block> MonitorRecorder::finish() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    // Joining first makes the thread's writes visible here. A later call, such as the
    // destructor's, finds nothing to join.
    return std::move(m_blocks);
}

double toneLevel(const std::vector<std::int16_t>& samples, double frequency, int rate) {
    const std::size_t n = samples.size() / 2;
    const double w = 2 * M_PI * frequency / rate;
    double s1 = 0;
    double s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = samples[2 * i] / 32768.0 + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    // A sine of amplitude A filling whole cycles gives a root of A * n / 2, so 2 / n restores A:
    // at 0.25 and 441 frames, about 55.1 becomes 0.25. Rounding can push the power just below
    // zero, which would make the root NaN.
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

} // namespace mcitest
