// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt widget set: the class library on Qt 6 Widgets. It makes the Qt application from the
// program's arguments (which Qt keeps for the whole run) and ends the process with a one-line
// message when there is no display; Qt's own dialogs, message boxes and bell; Qt's event loop.
#pragma once

#include "platform/vcl/WidgetSet.h"

#include <memory>

class QApplication;
class QObject;

namespace vcl::qt {

class QtWidgetSet : public WidgetSet {
public:
    // `argc` and `argv` must live as long as the widget set. An application that exists already
    // (made by a test) is used as it is.
    QtWidgetSet(int& argc, char** argv);
    ~QtWidgetSet() override;

    void beep(UINT type) override;
    Screen screen() const override;
    void post(std::function<void()> call) override;

    std::unique_ptr<WSTimer> createTimer(std::function<void()> onTimer, bool singleShot) override;
    std::unique_ptr<WSWindow> createWindow(WindowKind kind, WSWindowEvents& events,
                                           TControl& control) override;
    std::unique_ptr<WSMenuItem> createMenuItem(std::function<void()> chosen,
                                               std::function<void()> opening) override;
    std::unique_ptr<WSPrinter> createPrinter() override;
    void setScreenCursor(int cursor) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    bool printDialog(TPrinter& printer) override;
    int messageBox(const MessageBoxRequest& box) override;
    std::unique_ptr<WSProgressWindow> createProgressWindow(const std::string& caption,
                                                           int total) override;
    void setClipboardBitmap(const std::vector<std::uint8_t>& bmpFile) override;

    int run() override;
    void quit(int exitCode) override;
    void processMessages() override;
    void handleMessage(std::chrono::milliseconds timeout) override;
    std::chrono::milliseconds pressAndHoldDelay() const override;
    std::string programName() const override;
    void setApplicationTitle(const std::string& title) override;

private:
    std::unique_ptr<QApplication> m_application;
    // Follows the focus for the forms' OnEnter and OnExit.
    std::unique_ptr<QObject> m_focusWatch;
    // Where posted calls wait, on the user-interface thread.
    std::unique_ptr<QObject> m_posted;
    int m_screenCursor = 0;
};

} // namespace vcl::qt
