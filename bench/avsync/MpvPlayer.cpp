// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/MpvPlayer.h"

#include "bench/avsync/Pattern.h"
#include "bench/avsync/Recorder.h"

#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace avsync {

namespace {

// Drives one mpv process over its JSON IPC socket. The constructor starts mpv on the given CPUs,
// connects the socket and waits for the window; if either fails, m_socket is -1, which ready()
// reports and which makes send() do nothing. From then on prepare(), play() and stop() each write
// one command, while closeWindow() goes through the X server. The title is given to mpv on its
// command line and used to find its window again.
constexpr const char* title = "avsync-mpv";
constexpr int windowX = 0;
constexpr int windowY = 0;
// Half of 418 x 196 is (209, 98), so the middle of the window is the point around which the
// movie's pattern lies.
constexpr int windowWidth = 418;
constexpr int windowHeight = 196;

// Gives six decimals, finer than a frame: 1.5 becomes "1.500000".
std::string seconds(double value) {
    return std::to_string(value);
}

} // namespace

MpvPlayer::MpvPlayer(const std::string& movie, double fps, const std::string& display,
                     const std::string& cpus, int threads, const std::string& pulseServer,
                     const std::string& socketPath, bool wholePicture)
    : m_movie(movie)
    , m_fps(fps)
    , m_x(display) {
    // Clears a socket file left at this path, so that the new mpv can create its own.
    unlink(socketPath.c_str());
    const std::string size = std::to_string(windowWidth) + "x" + std::to_string(windowHeight);
    // taskset replaces itself with mpv, so the process id kept here is mpv's own and cpuSeconds()
    // reads the right process.
    std::vector<std::string> argv = {"taskset",
                                     "-c",
                                     cpus,
                                     "mpv",
                                     "--no-config",
                                     "--really-quiet",
                                     "--idle=yes",
                                     "--force-window=yes",
                                     "--keep-open=yes",
                                     "--vo=x11",
                                     "--ao=pulse",
                                     "--hwdec=no",
                                     "--hr-seek=yes",
                                     "--vd-lavc-threads=" + std::to_string(threads),
                                     "--geometry=" + size + "+" + std::to_string(windowX) + "+" +
                                         std::to_string(windowY),
                                     "--title=" + std::string(title),
                                     "--input-ipc-server=" + socketPath};
    // Cropping from 0:0 to the window's size keeps the pixels unscaled, with the number band where
    // the recording looks for it.
    if (!wholePicture)
        argv.push_back("--vf=crop=" + std::to_string(windowWidth) + ":" +
                       std::to_string(windowHeight) + ":0:0");
    m_process = std::make_unique<e2e::ChildProcess>(
        argv,
        std::map<std::string, std::string>{{"DISPLAY", display}, {"PULSE_SERVER", pulseServer}});
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() adds no terminating zero. The address starts zeroed and one byte is held back, so the
    // path ends properly.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // mpv creates its socket some time after it starts, so the connection is tried every 50 ms,
    // giving up early if the process has ended.
    while (std::chrono::steady_clock::now() < deadline && m_process->running()) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            m_socket = fd;
            break;
        }
        close(fd);
        std::this_thread::sleep_for(50ms);
    }
    // Set after connecting, and needed by send(): its read loop ends when read() fails because
    // nothing is waiting.
    if (m_socket >= 0)
        fcntl(m_socket, F_SETFL, O_NONBLOCK);
    if (!m_x.waitForWindow(title, 20s))
        m_socket = -1;
}

MpvPlayer::~MpvPlayer() {
    if (m_socket >= 0)
        close(m_socket);
}

void MpvPlayer::send(const std::string& command) {
    // mpv's protocol takes one JSON command per line, so the newline completes it.
    const std::string line = command + "\n";
    if (m_socket < 0 || write(m_socket, line.data(), line.size()) < 0)
        return;
    // mpv's replies and events are not needed; read them away so that its writes never block.
    char buffer[4096];
    while (read(m_socket, buffer, sizeof buffer) > 0) {
    }
}

QRect MpvPlayer::captureArea() {
    // The area starts at 209 - 200 = 9 and 98 - 50 = 48, which puts the pattern's middle at (200,
    // 50) of the capture.
    return {windowX + windowWidth / 2 - captureMiddleX, windowY + windowHeight / 2 - captureMiddleY,
            captureWidth, captureHeight};
}

void MpvPlayer::prepare(const Range&) {
    // Idle: an empty window, as before a file is opened.
    send(R"({"command":["stop"]})");
    // The replies are not examined, so a fixed pause gives mpv time to empty its window.
    std::this_thread::sleep_for(500ms);
}

double MpvPlayer::play(const Range& range, bool loop) {
    const double start = range.from / m_fps;
    // The end is where the frame after the range would start, so the last one gets its full time:
    // frames 0 to 59 at 30 fps run from 0 to 2 s.
    const double end = (range.to + 1) / m_fps;
    // A play that ended left mpv paused on its last picture (keep-open).
    const std::string options =
        "pause=no,start=" + seconds(start) +
        (loop ? ",ab-loop-a=" + seconds(start) + ",ab-loop-b=" + seconds(end)
              : ",end=" + seconds(end));
    const std::string command =
        R"({"command":["loadfile",")" + m_movie + R"(","replace",")" + options + R"("]})";
    // Taken before sending, so that opening the movie and seeking count towards the first picture.
    const double click = realTimeNow();
    send(command);
    return click;
}

void MpvPlayer::stop() {
    send(R"({"command":["stop"]})");
    std::this_thread::sleep_for(300ms);
}

double MpvPlayer::cpuSeconds() {
    return processCpuSeconds(m_process->pid());
}

std::optional<double> MpvPlayer::closeWindow() {
    const auto window = m_x.findWindow(title);
    if (!window)
        return std::nullopt;
    const double asked = realTimeNow();
    m_x.requestClose(*window);
    // The process may end just as the wait gives up; the second check still accepts that as an
    // exit.
    if (!m_process->waitForExit(10s) && m_process->running())
        return std::nullopt;
    return (realTimeNow() - asked) * 1000;
}

} // namespace avsync
