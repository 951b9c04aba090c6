// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestWidgetSet.h"

#include "platform/vcl/Printers.h"
#include "platform/win/winuser.h"

#include <stdexcept>
#include <utility>

namespace testsupport {

// Routes the toolkit's dialogs and beeps to whichever recorder is registered in the installed
// widget set, and to Qt's own when there is none. A recorder registers itself in its constructor,
// keeping the pointer it displaced, and puts that pointer back in its destructor. Recorders
// therefore have to go in the reverse order of their making, and the test widget set must be
// installed before the first is made and until the last is gone.
TestWidgetSet& TestWidgetSet::installed() {
    auto* set = dynamic_cast<TestWidgetSet*>(&vcl::widgetSet());
    if (!set)
        throw std::logic_error("the test program runs on another widget set");
    return *set;
}

std::optional<std::string> TestWidgetSet::fileDialog(const vcl::FileDialogRequest& request) {
    return m_responder ? m_responder->fileDialog(request) : QtWidgetSet::fileDialog(request);
}

bool TestWidgetSet::printDialog(vcl::TPrinter& printer) {
    // With realPrintDialog set the call goes on to Qt even while a responder lives, and its queued
    // print answers stay untouched.
    if (m_responder && !m_responder->realPrintDialog)
        return m_responder->printDialog();
    return QtWidgetSet::printDialog(printer);
}

int TestWidgetSet::messageBox(const vcl::MessageBoxRequest& box) {
    return m_responder ? m_responder->messageBox(box) : QtWidgetSet::messageBox(box);
}

void TestWidgetSet::beep(UINT type) {
    if (m_beeps)
        m_beeps->types.push_back(type);
    else
        QtWidgetSet::beep(type);
}

std::unique_ptr<vcl::WidgetSet> testWidgetSet(int& argc, char** argv) {
    return std::make_unique<TestWidgetSet>(argc, argv);
}

RecordingResponder::RecordingResponder()
    : m_previous(std::exchange(TestWidgetSet::installed().m_responder, this)) {}

RecordingResponder::~RecordingResponder() {
    TestWidgetSet::installed().m_responder = m_previous;
}

std::optional<std::string> RecordingResponder::fileDialog(const vcl::FileDialogRequest& request) {
    fileRequests.push_back(request);
    // An empty queue and a queued nullopt look the same to the caller: both are Cancel.
    if (fileAnswers.empty())
        return std::nullopt;
    // Copied out first, since pop_front destroys the element that front refers to.
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

bool RecordingResponder::printDialog() {
    if (printAnswers.empty())
        return false;
    const bool answer = printAnswers.front();
    printAnswers.pop_front();
    return answer;
}

int RecordingResponder::messageBox(const vcl::MessageBoxRequest& box) {
    boxes.push_back(box);
    return IDOK;
}

RecordedBeeps::RecordedBeeps()
    : m_previous(std::exchange(TestWidgetSet::installed().m_beeps, this)) {}

RecordedBeeps::~RecordedBeeps() {
    TestWidgetSet::installed().m_beeps = m_previous;
}

} // namespace testsupport
