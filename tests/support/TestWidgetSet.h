// SPDX-License-Identifier: GPL-3.0-or-later
// The widget set the toolkit's tests run on: Qt's, on the offscreen platform, with the modal
// dialogs answered by the RecordingResponder that lives (Qt's real dialogs while none does) and
// the bell recorded by the RecordedBeeps that lives (the desktop's bell otherwise).
#pragma once

#include "platform/vcl/qt/QtWidgetSet.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingResponder;
class RecordedBeeps;

class TestWidgetSet final : public vcl::qt::QtWidgetSet {
public:
    using QtWidgetSet::QtWidgetSet;

    // The installed widget set, which must be this kind.
    static TestWidgetSet& installed();

    std::optional<std::string> fileDialog(const vcl::FileDialogRequest& request) override;
    bool printDialog(vcl::TPrinter& printer) override;
    int messageBox(const vcl::MessageBoxRequest& box) override;
    void beep(UINT type) override;

private:
    friend class RecordingResponder;
    friend class RecordedBeeps;
    RecordingResponder* m_responder = nullptr;
    RecordedBeeps* m_beeps = nullptr;
};

// The test widget set for a test program's ApplicationScope, on `argc` and `argv`, which Qt keeps.
std::unique_ptr<vcl::WidgetSet> testWidgetSet(int& argc, char** argv);

// Answers the dialogs from queues and records what was asked, for its lifetime: file dialogs take
// the next queued answer (Cancel when none is left), print dialogs the next queued answer (Cancel
// when none; Qt's real dialog while `realPrintDialog` is set), message boxes are recorded and
// answered OK. The one made last answers; the one before answers again once it has gone.
class RecordingResponder {
public:
    RecordingResponder();
    virtual ~RecordingResponder();
    RecordingResponder(const RecordingResponder&) = delete;
    RecordingResponder& operator=(const RecordingResponder&) = delete;

    virtual std::optional<std::string> fileDialog(const vcl::FileDialogRequest& request);
    virtual bool printDialog();
    virtual int messageBox(const vcl::MessageBoxRequest& box);

    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<bool> printAnswers;
    bool realPrintDialog = false;
    std::vector<vcl::FileDialogRequest> fileRequests;
    std::vector<vcl::MessageBoxRequest> boxes;

private:
    RecordingResponder* m_previous;
};

// The types of the beeps sounded while it lives (MessageBeep's argument).
class RecordedBeeps {
public:
    RecordedBeeps();
    ~RecordedBeeps();
    RecordedBeeps(const RecordedBeeps&) = delete;
    RecordedBeeps& operator=(const RecordedBeeps&) = delete;

    std::vector<UINT> types;

private:
    RecordedBeeps* m_previous;
};

} // namespace testsupport
