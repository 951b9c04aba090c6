/*
 * Runs the real extraction form without a screen and drives it as a user would: a movie opened
 * through its menu item, a button held down with the mouse. Progress is read from the form's own
 * display label, so the speeds are those of frames actually shown. The application object has to
 * exist before a Program is built, as the form and its messages depend on it.
 */
#include "bench/ProgramDriver.h"

#include "bench/Timing.h"
#include "platform/vcl/DialogResponder.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/ReadoutFrame.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace bench {

using namespace vcl;

OffscreenPlatform::OffscreenPlatform() {
    testsupport::chooseOffscreenPlatform();
}

OffscreenApplication::OffscreenApplication()
    : m_scope(m_argc, m_argv) {
    Application->SetTitle("Stillpick 1");
}

int readoutFrame(const TExtractWnd& form) {
    return testsupport::readoutFrame(form.DisplayLabel->Caption());
}

Program::Program(const std::string& path) {
    m_form.reset(new TExtractWnd(nullptr));
    m_form->AfterConstruction();
    m_form->Show();
    Application->ProcessMessages();
    // Has to exist before the click: it supplies the path as the answer to the file dialog and
    // records message boxes. A recorded box after the click is taken as a failure to open.
    RecordingResponder responder;
    responder.fileAnswers.push_back(path);
    m_form->Open1->Click();
    if (!responder.boxes.empty())
        throw std::runtime_error("the form could not open the movie: " +
                                 responder.boxes.front().text);
    Application->ProcessMessages();
}

HoldRun Program::hold(TABitbtn& button, int releaseAt) {
    QWidget* const widget = button.widget();
    const QPoint centre = widget->rect().center();
    const int pressedAt = readoutFrame(*m_form);
    bool released = false;
    int passes = 0;
    double slowest = 0;
    std::optional<Clock::time_point> heldFrom;
    int heldFromFrame = 0;
    auto passStart = Clock::now();
    const auto giveUp = passStart + Application->pressAndHoldDelay() + std::chrono::seconds(30);
    QTimer watch;
    // A zero interval fires on every pass of the event loop, so the gap between two firings is how
    // long one pass took.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        // The first firing is left out, since its gap would include the setup and the press
        // itself.
        if (passes++ > 0)
            slowest = std::max(slowest, std::chrono::duration<double>(now - passStart).count());
        passStart = now;
        const int shown = readoutFrame(*m_form);
        // The press alone may step one frame. From 100, a readout of 101 does not start the clock
        // but 102 does, so the delay before repeating stays out of the speed.
        if (!heldFrom && std::abs(shown - pressedAt) >= 2) {
            heldFrom = now;
            heldFromFrame = shown;
        }
        // A readout that never arrives must not hold the button for ever.
        if (!released && (shown == releaseAt || now > giveUp)) {
            released = true;
            QTest::mouseRelease(widget, Qt::LeftButton, {}, centre);
        }
    });
    watch.start();
    const long faults = minorFaults();
    // The timer has to fire while this call is still running, and its release is what ends the
    // hold; the time and fault count read next therefore cover the hold.
    QTest::mousePress(widget, Qt::LeftButton, {}, centre);
    const auto end = Clock::now();
    const long faulted = minorFaults() - faults;
    watch.stop();
    Application->ProcessMessages();
    const int last = readoutFrame(*m_form);
    // A hold that never got two frames away has no start time and reports a speed of 0. Otherwise,
    // going from 102 to 202 in 4 seconds gives 25 frames a second, in either direction.
    const double seconds = heldFrom ? std::chrono::duration<double>(end - *heldFrom).count() : 0;
    const double perSecond = seconds > 0 ? std::abs(last - heldFromFrame) / seconds : 0;
    return {perSecond, slowest * 1000, last, faulted};
}

} // namespace bench
