// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/mci/MciFixture.h"

#include "platform/vcl/qt/QtPainter.h"
#include "tests/support/FfmpegReference.h"

#include <QCoreApplication>
#include <QPainter>
#include <cstring>
#include <thread>

namespace mcitest {

// Gives the tests a window that records what reaches it, and one function per MCI command that
// fills a record on its own stack and passes its address to mciSendCommand. Tests send a command,
// run the Qt event loop through pumpUntil or pumpFor, then compare the window's notifications and
// pictures; frameShown turns a picture into a frame number by matching it against FFmpeg's decode.
// DeviceTest joins these: it opens the device, then attaches the window, and closes the device
// before the window goes.
TestWindow::TestWindow(QSize size)
    : m_surface(size, QImage::Format_RGB32)
    , m_handle(win::registerWindow(*this)) {
    m_surface.fill(Qt::black);
}

// Members are destroyed after this body, so the handle is withdrawn while the image and the lists
// still exist.
TestWindow::~TestWindow() {
    win::unregisterWindow(m_handle);
}

LRESULT TestWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MM_MCINOTIFY)
        m_notifications.push_back({wParam, lParam});
    return 0;
}

void TestWindow::paint(const win::Rect& dirty, const std::function<void(win::Painter&)>& draw) {
    {
        // The inner block ends the painter before the image is copied below. The clip leaves
        // pixels outside the dirty rectangle as the previous paint left them.
        QPainter painter(&m_surface);
        painter.setClipRect(vcl::qt::toQRect(dirty));
        vcl::qt::QtPainter surface(painter);
        draw(surface);
    }
    // QImage::copy is deep, so later paints don't change the pictures already kept.
    m_paints.push_back(m_surface.copy());
}

int TestWindow::deviceCaps(int index) const {
    switch (index) {
    case HORZRES:
        return m_surface.width();
    case VERTRES:
        return m_surface.height();
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds returns true without
    // running the loop at all.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents returns once nothing is pending; the pause keeps the wait from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pumpFor(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    // The clock is the condition here; the doubled timeout, 300 ms for a span of 150, is only a
    // backstop.
    pumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, span * 2);
}

std::string pictureMovie() {
    return testsupport::mediaPath("mci_bgr24_25fps.avi");
}

std::string toneMovie() {
    return testsupport::mediaPath("mci_tone_25fps.avi");
}

const std::vector<QImage>& pictureFrames() {
    // Decoded at the first call and kept for the rest of the process.
    static const std::vector<QImage> frames = [] {
        std::vector<QImage> images;
        for (const auto& bgra : testsupport::ffmpegFrames(pictureMovie(), 64 * 48 * 4, "bgra")) {
            QImage image(64, 48, QImage::Format_RGB32);
            for (int y = 0; y < 48; ++y)
                std::memcpy(image.scanLine(y), bgra.data() + y * 64 * 4, 64 * 4);
            images.push_back(image);
        }
        return images;
    }();
    return frames;
}

int frameShown(const QImage& surface, QPoint at) {
    // Images of different formats never compare equal, hence the conversion to the format of
    // pictureFrames.
    const QImage shown =
        surface.copy(QRect(at, QSize(64, 48))).convertToFormat(QImage::Format_RGB32);
    const auto& frames = pictureFrames();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i] == shown)
            return static_cast<int>(i);
    return -1;
}

MCIERROR openDevice(const std::string& path, MCIDEVICEID& id, const char* type) {
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = type;
    open.lpstrElementName = path.c_str();
    const MCIERROR result = mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_TYPE,
                                           reinterpret_cast<std::uintptr_t>(&open));
    // Written on failure too; the record starts zeroed, so the id stays 0 unless the command fills
    // it in.
    id = open.wDeviceID;
    return result;
}

MCIERROR setWindow(MCIDEVICEID id, HWND window) {
    MCI_DGV_WINDOW_PARMS parms{};
    parms.hWnd = window;
    return mciSendCommand(id, MCI_WINDOW, MCI_WAIT | MCI_DGV_WINDOW_HWND,
                          reinterpret_cast<std::uintptr_t>(&parms));
}

MCIERROR putDestination(MCIDEVICEID id, RECT rc) {
    MCI_DGV_RECT_PARMS parms{};
    parms.rc = rc;
    return mciSendCommand(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION,
                          reinterpret_cast<std::uintptr_t>(&parms));
}

// The range is put in the record either way, but counts only with MCI_FROM and MCI_TO in the
// flags.
MCIERROR play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to, HWND callback) {
    MCI_PLAY_PARMS parms{};
    parms.dwCallback = static_cast<DWORD>(callback);
    parms.dwFrom = from;
    parms.dwTo = to;
    return mciSendCommand(id, MCI_PLAY, flags, reinterpret_cast<std::uintptr_t>(&parms));
}

MCIERROR stop(MCIDEVICEID id, HWND callback) {
    MCI_GENERIC_PARMS parms{static_cast<DWORD>(callback)};
    return mciSendCommand(id, MCI_STOP, MCI_WAIT, reinterpret_cast<std::uintptr_t>(&parms));
}

MCIERROR closeDevice(MCIDEVICEID id) {
    MCI_GENERIC_PARMS parms{};
    return mciSendCommand(id, MCI_CLOSE, MCI_WAIT, reinterpret_cast<std::uintptr_t>(&parms));
}

DWORD status(MCIDEVICEID id, DWORD item) {
    MCI_STATUS_PARMS parms{};
    parms.dwItem = item;
    // The result is ignored: a refused query reads as 0, just like a real 0.
    mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<std::uintptr_t>(&parms));
    return parms.dwReturn;
}

void DeviceTest::SetUp() {
    // If this fails, GoogleTest skips the test's body but still runs TearDown, which is why that
    // checks for a device.
    ASSERT_EQ(openDevice(pictureMovie(), device), MMSYSERR_NOERROR);
    ASSERT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
}

void DeviceTest::TearDown() {
    if (device) {
        EXPECT_EQ(closeDevice(device), MMSYSERR_NOERROR);
    }
}

Notification DeviceTest::playAndWait(DWORD from, DWORD to) {
    // Counted before the command goes out, so a notification that arrives early isn't missed. On a
    // timeout the caller gets a zeroed Notification.
    const std::size_t before = window.notifications().size();
    EXPECT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, from, to, window.handle()),
              MMSYSERR_NOERROR);
    if (!pumpUntil([&] { return window.notifications().size() > before; }))
        return {};
    return window.notifications().back();
}

} // namespace mcitest
