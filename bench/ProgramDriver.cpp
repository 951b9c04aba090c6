// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ProgramDriver.h"

#include "bench/Timing.h"
#include "platform/vcl/qt/QtWidgetSet.h"
#include "platform/vcl/qt/QtWindow.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/ReadoutFrame.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bench {

using namespace vcl;

// Runs the program's main form inside the benchmark and works it as a user would. The application
// object installs a widget set that answers the open dialog with a path left for it and collects
// message boxes, so it has to exist before a form is made. Opening a movie clicks the open command
// and takes a collected message as failure. Holding a button relies on a timer that fires while
// the press is still being handled.
OffscreenPlatform::OffscreenPlatform() {
    testsupport::chooseOffscreenPlatform();
}

namespace {

// Qt's widget set with the open dialog answered by the benchmark and message boxes noted rather
// than shown.
class BenchWidgetSet final : public qt::QtWidgetSet {
public:
    using QtWidgetSet::QtWidgetSet;

    // Throws std::bad_cast when another widget set is installed.
    static BenchWidgetSet& installed() { return dynamic_cast<BenchWidgetSet&>(widgetSet()); }

    std::optional<std::string> fileDialog(const FileDialogRequest&) override {
        // Gives each answer once; a further dialog gets no path unless a new one has been set.
        return std::exchange(answer, std::nullopt);
    }
    int messageBox(const MessageBoxRequest& box) override {
        boxes.push_back(box.text);
        return IDOK;
    }

    std::optional<std::string> answer;
    std::vector<std::string> boxes;
};

} // namespace

// Members are built in the order they are declared, so the platform is chosen and the argument
// array filled before the scope creates the widget set.
OffscreenApplication::OffscreenApplication()
    : m_scope(std::make_unique<BenchWidgetSet>(m_argc, m_argv)) {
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
    BenchWidgetSet& answering = BenchWidgetSet::installed();
    // Cleared so that a message from showing the form is not taken for a failure to open.
    answering.boxes.clear();
    answering.answer = path;
    m_form->Open1->Click();
    if (!answering.boxes.empty())
        throw std::runtime_error("the form could not open the movie: " + answering.boxes.front());
    Application->ProcessMessages();
}

HoldRun Program::hold(TABitbtn& button, int releaseAt) {
    QWidget* const widget = vcl::qt::widgetOf(button);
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
    // An interval of zero fires on each turn of the event loop, so the gap between two calls is
    // the length of one pass.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        // The first call is left out, since passStart was then still the time before the press.
        if (passes++ > 0)
            slowest = std::max(slowest, std::chrono::duration<double>(now - passStart).count());
        passStart = now;
        const int shown = readoutFrame(*m_form);
        // The first step comes before the press-and-hold delay and must not start the clock.
        // Pressed at 100, the timing starts when 102 shows; ending at 152 two seconds later gives
        // 50 / 2 = 25 frames per second.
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
    // Returns only when the stepping loop has ended, so the release has to come from the timer
    // started above.
    QTest::mousePress(widget, Qt::LeftButton, {}, centre);
    const auto end = Clock::now();
    const long faulted = minorFaults() - faults;
    watch.stop();
    Application->ProcessMessages();
    const int last = readoutFrame(*m_form);
    const double seconds = heldFrom ? std::chrono::duration<double>(end - *heldFrom).count() : 0;
    const double perSecond = seconds > 0 ? std::abs(last - heldFromFrame) / seconds : 0;
    return {perSecond, slowest * 1000, last, faulted};
}

} // namespace bench
