// SPDX-License-Identifier: GPL-3.0-or-later
// What the playback device's tests share: a window of their own that keeps every picture drawn
// into it and every MM_MCINOTIFY it receives, the MCI commands as the program sends them, and
// waiting on the event loop for a condition.
#pragma once

#include "platform/mci/mci.h"
#include "platform/win/WindowRegistry.h"
#include "platform/win/gdi.h"
#include "platform/win/winuser.h"

#include <QImage>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mcitest {

// ThreadSanitizer slows every thread several times over, so that the device now and then meets
// the sound server's buffer late and its commands take longer: under it the tolerances of time
// are this many times wider. What is heard and shown, and in which order, is the same; the TSan
// run is there for the races.
#if defined(__SANITIZE_THREAD__)
constexpr int slack = 3;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int slack = 3;
#else
constexpr int slack = 1;
#endif
#else
constexpr int slack = 1;
#endif

struct Notification {
    WPARAM code;
    LPARAM device;
    bool operator==(const Notification&) const = default;
};

// A registered window whose client area is an image; every paint into it is kept.
class TestWindow final : public win::Window, public win::DeviceContext {
public:
    explicit TestWindow(QSize size = {200, 150});
    ~TestWindow() override;

    HWND handle() const { return m_handle; }
    QImage& surface() { return m_surface; }
    // The surface after each paint, in order.
    const std::vector<QImage>& paints() const { return m_paints; }
    const std::vector<Notification>& notifications() const { return m_notifications; }

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool isTopLevel() const override { return true; }
    win::DeviceContext* deviceContext() override { return this; }

    void paint(const win::Rect& dirty, const std::function<void(win::Painter&)>& draw) override;
    int deviceCaps(int index) const override;

private:
    QImage m_surface;
    HWND m_handle;
    std::vector<QImage> m_paints;
    std::vector<Notification> m_notifications;
};

// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Runs the event loop for `span`: for checks that nothing more happens.
void pumpFor(std::chrono::milliseconds span);

// The test movies' paths.
std::string pictureMovie(); // 64x48, 25 fps, 50 uncompressed frames
std::string toneMovie();    // 160x120, 25 fps, 100 frames, a 1 kHz tone

// Every frame of the picture movie as FFmpeg decodes it, RGB32.
const std::vector<QImage>& pictureFrames();
// Which frame of the picture movie `surface` shows at `at` (unstretched), -1 for none.
int frameShown(const QImage& surface, QPoint at = {});

// The commands as the program sends them; each returns mciSendCommand's result.
MCIERROR openDevice(const std::string& path, MCIDEVICEID& id, const char* type = "AVIVideo");
MCIERROR setWindow(MCIDEVICEID id, HWND window);
MCIERROR putDestination(MCIDEVICEID id, RECT rc);
MCIERROR play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to, HWND callback);
MCIERROR stop(MCIDEVICEID id, HWND callback);
MCIERROR closeDevice(MCIDEVICEID id);
DWORD status(MCIDEVICEID id, DWORD item);

// A device open on the picture movie, attached to a test window; closed at the end.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Plays `from`..`to` with notification and waits for it; returns it.
    Notification playAndWait(DWORD from, DWORD to);

    TestWindow window;
    MCIDEVICEID device = 0;
};

} // namespace mcitest
