// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/playback/OurPlayer.h"

#include "platform/mci/PlaybackTiming.h"
#include "platform/mci/mci.h"
#include "platform/vcl/qt/QtPainter.h"
#include "platform/win/WindowRegistry.h"
#include "platform/win/gdi.h"
#include "platform/win/winuser.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// User and system time of the whole process so far, with the device's threads as well as the loop
// that pumps events. Callers take the difference of two readings.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A window whose client area is an image; it keeps the time of every paint and runs a handler on
// each notification, as the program's form does.
class BenchWindow final : public win::Window, public win::DeviceContext {
public:
    // The image has the size given to MCI_PUT and to mpv's --geometry, so both players scale to
    // the same picture. Change the three together, and deviceCaps() with them.
    BenchWindow()
        : m_surface(960, 540, QImage::Format_RGB32)
        , m_handle(win::registerWindow(*this)) {}
    ~BenchWindow() override { win::unregisterWindow(m_handle); }

    HWND handle() const { return m_handle; }
    std::vector<Clock::time_point> paints;
    // Counted before onNotify runs, so a handler already sees its own notification in the number.
    int notifications = 0;
    std::function<void()> onNotify;

    LRESULT handleMessage(UINT msg, WPARAM, LPARAM) override {
        if (msg == MM_MCINOTIFY) {
            ++notifications;
            if (onNotify)
                onNotify();
        }
        return 0;
    }
    bool isTopLevel() const override { return true; }
    win::DeviceContext* deviceContext() override { return this; }
    // Draws straight into the image, clipped to the dirty part. The time is taken after draw()
    // returns, so it marks a finished picture and includes the cost of drawing it.
    void paint(const win::Rect& dirty, const std::function<void(win::Painter&)>& draw) override {
        QPainter painter(&m_surface);
        painter.setClipRect(vcl::qt::toQRect(dirty));
        vcl::qt::QtPainter surface(painter);
        draw(surface);
        paints.push_back(Clock::now());
    }
    int deviceCaps(int index) const override {
        return index == HORZRES ? 960 : index == VERTRES ? 540 : 0;
    }

private:
    QImage m_surface;
    HWND m_handle;
};

// Runs the event loop by hand until done() holds or 120 s have passed. It returns the same way in
// both cases, so callers must look at their data again before they rely on it.
void pumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!done() && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Gives the CPU back between rounds, as a bare loop would add its own time to the measured
        // CPU figure; 200 microseconds stay small beside a frame of 40 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Takes a plain comma list: "12,13" sets CPUs 12 and 13. A range has to be written out, since
// std::stoi reads "11-14" as 11, and it throws on an item that does not start with a number.
cpu_set_t cpuSet(const std::string& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream list(cpus);
    for (std::string cpu; std::getline(list, cpu, ',');)
        CPU_SET(std::stoi(cpu), &set);
    return set;
}

// Asks for frames from..to without waiting: MCI_NOTIFY makes the device post MM_MCINOTIFY to the
// callback window when the play ends.
MCIERROR play(MCIDEVICEID id, DWORD from, DWORD to, HWND callback) {
    MCI_PLAY_PARMS parms{static_cast<DWORD>(callback), from, to};
    return mciSendCommand(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO,
                          reinterpret_cast<std::uintptr_t>(&parms));
}

} // namespace

// Opens the file, plays the range once for most figures, then loops one second for the restart
// gap. If the open fails, the figures stay 0.
PlayResult playWithDevice(const std::string& path, const Movie& movie, const std::string& cpus) {
    PlayResult result;
    // The device's threads (and FFmpeg's, and the sound server client's) start from this one and
    // inherit its CPUs.
    cpu_set_t saved;
    // Kept so that the calling thread gets its own CPUs back at the end; otherwise whatever it
    // starts later would inherit the pinning.
    sched_getaffinity(0, sizeof saved, &saved);
    const cpu_set_t pinned = cpuSet(cpus);
    sched_setaffinity(0, sizeof pinned, &pinned);

    // Declared outside the block below so that it outlives the open device, which holds its
    // handle.
    BenchWindow window;
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "AVIVideo";
    open.lpstrElementName = path.c_str();
    if (mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_TYPE,
                       reinterpret_cast<std::uintptr_t>(&open)) == MMSYSERR_NOERROR) {
        const MCIDEVICEID id = open.wDeviceID;
        MCI_DGV_WINDOW_PARMS attach{};
        attach.hWnd = window.handle();
        mciSendCommand(id, MCI_WINDOW, MCI_WAIT | MCI_DGV_WINDOW_HWND,
                       reinterpret_cast<std::uintptr_t>(&attach));
        MCI_DGV_RECT_PARMS put{0, {0, 0, 960, 540}};
        mciSendCommand(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION,
                       reinterpret_cast<std::uintptr_t>(&put));

        // The whole range once.
        const double cpuBefore = cpuSeconds();
        const auto sent = Clock::now();
        play(id, 0, static_cast<DWORD>(movie.frames - 1), window.handle());
        pumpUntil([&] { return window.notifications > 0; });
        result.cpuMsPerSecond = (cpuSeconds() - cpuBefore) * 1000 / (movie.frames / movie.fps);
        if (!window.paints.empty())
            result.firstPictureMs = msBetween(sent, window.paints.front());
        // Starts at the second paint, so fewer than two leave 0. Paints at 0, 40 and 120 ms give
        // 80 ms, the sign of a held picture at 25 frames per second.
        for (std::size_t i = 1; i < window.paints.size(); ++i)
            result.longestHoldMs =
                std::max(result.longestHoldMs, msBetween(window.paints[i - 1], window.paints[i]));
        // Fetched before the looped plays are requested, so the figures belong to the range played
        // once.
        MCI_PLAYBACK_TIMING timing{};
        mciGetPlaybackTiming(id, timing);
        result.dropped = static_cast<int>(timing.skipped);
        result.meanOffsetMs = timing.meanLateMs;
        result.worstOffsetMs = timing.worstLateMs;

        // One second looped as the program loops it, a new play request from the notification:
        // from the first picture of the first pass to the first of the fifth.
        const auto second = static_cast<DWORD>(movie.fps) - 1;
        std::vector<Clock::time_point> starts;
        // Each notification records its time and asks for the next pass, so the nth entry is the
        // moment pass n + 1 was requested.
        window.onNotify = [&] {
            starts.push_back(Clock::now());
            play(id, 0, second, window.handle());
        };
        // Drops the first play's paints and count, so that front() below is the first picture of
        // the first pass.
        window.paints.clear();
        window.notifications = 0;
        play(id, 0, second, window.handle());
        // The fourth notification requests the fifth pass, and the wait ends with a paint later
        // than that request. The count is tested first because starts.back() needs an entry.
        pumpUntil([&] {
            return window.notifications >= 4 && !window.paints.empty() &&
                   window.paints.back() > starts.back();
        });
        // Stops the chain of plays. The handler also refers to starts, which ends with this block
        // while the window lives on, so it must not stay set.
        window.onNotify = nullptr;
        // After a timeout there may be fewer than four requests; the size test then avoids back()
        // on an empty list and leaves the gap at 0.
        const auto fifth = starts.size() < 4
                               ? window.paints.end()
                               : std::find_if(window.paints.begin(), window.paints.end(),
                                              [&](auto t) { return t > starts.back(); });
        // Four passes should take 4000 ms; a fifth pass starting at 4060 ms means 60 / 4 = 15 ms
        // for each restart.
        if (fifth != window.paints.end())
            result.loopGapMs = (msBetween(window.paints.front(), *fifth) - 4000) / 4;
        MCI_GENERIC_PARMS close{};
        mciSendCommand(id, MCI_CLOSE, MCI_WAIT, reinterpret_cast<std::uintptr_t>(&close));
        // Notifications still on their way find no window.
        QCoreApplication::processEvents();
    }
    sched_setaffinity(0, sizeof saved, &saved);
    return result;
}

} // namespace bench
