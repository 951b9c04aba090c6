#include "bench/ProgramDriver.h"

#include "bench/Timing.h"
#include "platform/vcl/DialogResponder.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/ReadoutFrame.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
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
    RecordingResponder responder;
    responder.fileAnswers.push_back(path);
    m_form->Open1->Click();
    if (!responder.boxes.empty())
        throw std::runtime_error("the form could not open the movie: " +
                                 responder.boxes.front().text);
    Application->ProcessMessages();
}

HoldRun Program::hold(TABitbtn& button, int releaseAt, int steps) {
    QWidget* const widget = button.widget();
    const QPoint centre = widget->rect().center();
    bool released = false;
    int passes = 0;
    double slowest = 0;
    auto passStart = Clock::now();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (passes++ > 0)
            slowest = std::max(slowest, std::chrono::duration<double>(now - passStart).count());
        passStart = now;
        // A readout that never arrives must not hold the button for ever.
        if (!released && (readoutFrame(*m_form) == releaseAt || passes > 4 * steps + 8)) {
            released = true;
            QTest::mouseRelease(widget, Qt::LeftButton, {}, centre);
        }
    });
    watch.start();
    const long faults = minorFaults();
    const auto start = Clock::now();
    QTest::mousePress(widget, Qt::LeftButton, {}, centre);
    const double seconds = secondsSince(start);
    const long faulted = minorFaults() - faults;
    watch.stop();
    Application->ProcessMessages();
    return {steps / seconds, slowest * 1000, readoutFrame(*m_form), faulted};
}

} // namespace bench
