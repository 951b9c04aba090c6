/*
 * Holds the single responder that dialogs ask, and lets RecordingResponder take that place on
 * construction, answer from its queues and hand the place back on destruction.
 */
#include "platform/vcl/DialogResponder.h"

namespace vcl {

namespace {
DialogResponder*& installed() {
    static DialogResponder* responder = nullptr;
    return responder;
}
} // namespace

DialogResponder* SetDialogResponder(DialogResponder* responder) {
    DialogResponder* previous = installed();
    installed() = responder;
    return previous;
}

DialogResponder* dialogResponder() {
    return installed();
}

RecordingResponder::RecordingResponder()
    : m_previous(SetDialogResponder(this)) {}

RecordingResponder::~RecordingResponder() {
    // Puts back whatever was installed before, so nested responders must be destroyed in reverse
    // order of creation; otherwise a destroyed one could be installed again.
    SetDialogResponder(m_previous);
}

std::optional<std::string> RecordingResponder::fileDialog(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty())
        return std::nullopt;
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

int RecordingResponder::messageBox(const MessageBoxRecord& box) {
    boxes.push_back(box);
    return IDOK;
}

} // namespace vcl
