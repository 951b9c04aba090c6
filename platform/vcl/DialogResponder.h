// Answers for modal dialogs and message boxes, so that tests can drive the program without
// showing them.
//
// While a responder is installed, every file, print and message dialog of the library asks it
// instead of showing a window. The program itself never installs one. The responder is used on
// the user-interface thread and must outlive its installation.
#pragma once

#include "platform/win/windef.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;
    int filterIndex = 1;
    std::string fileName;
    std::string initialDir;
    std::string defaultExt;
};

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT flags = 0;
};

class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    // The chosen file name, or nullopt for Cancel.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    // True for OK.
    virtual bool printDialog() = 0;
    // The button pressed (IDOK ...).
    virtual int messageBox(const MessageBoxRecord& box) = 0;
};

// Installs `responder` (null restores the real dialogs); returns the previous one.
DialogResponder* SetDialogResponder(DialogResponder* responder);
DialogResponder* dialogResponder();

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// A responder that answers from queues and records what was asked: file dialogs take the next
// queued answer (Cancel when none is left), print dialogs the next queued answer (Cancel when
// none), message boxes are recorded and answered OK. Installs itself for its lifetime.
class RecordingResponder : public DialogResponder {
public:
    RecordingResponder();
    ~RecordingResponder() override;

    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    bool printDialog() override;
    int messageBox(const MessageBoxRecord& box) override;

    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<bool> printAnswers;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<MessageBoxRecord> boxes;

private:
    DialogResponder* m_previous;
};

} // namespace vcl
