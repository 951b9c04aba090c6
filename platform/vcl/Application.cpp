// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/WidgetSet.h"

#include <utility>

namespace vcl {

// Holds the class library's global objects and passes the application's work on to the installed
// widget set. ApplicationScope installs that set as the desktop and then creates the globals;
// widgetSet() finds it again through win::desktop() for the TApplication methods. Exceptions
// caught by guarded() go to HandleException() and end in a message box.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

WidgetSet& widgetSet() {
    // The cast gives null both for no desktop and for one that is not a WidgetSet.
    auto* installed = dynamic_cast<WidgetSet*>(win::desktop());
    if (!installed)
        throw EInvalidOperation("The class library runs inside an ApplicationScope");
    return *installed;
}

TApplication::TApplication(TComponent* owner)
    : TComponent(owner)
    , m_title(widgetSet().programName()) {}

TApplication::~TApplication() = default;

void TApplication::SetTitle(const std::string& title) {
    m_title = title;
    widgetSet().setApplicationTitle(title);
}

int TApplication::Run() {
    if (m_mainForm && !m_terminated)
        guarded([&] { m_mainForm->Show(); });
    // Tested again because showing the main form may already have called Terminate(); the message
    // loop is then not entered.
    if (m_terminated)
        return m_exitCode;
    widgetSet().run();
    return m_exitCode;
}

void TApplication::ProcessMessages() {
    widgetSet().processMessages();
}

void TApplication::HandleMessage(std::chrono::milliseconds timeout) {
    widgetSet().handleMessage(timeout);
}

std::chrono::milliseconds TApplication::pressAndHoldDelay() const {
    return widgetSet().pressAndHoldDelay();
}

void TApplication::Terminate(int exitCode) {
    m_terminated = true;
    m_exitCode = exitCode;
    widgetSet().quit(exitCode);
}

void TApplication::HandleException(TObject*) {
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // within a catch block.
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception& error) {
    std::string text = error.what();
    if (!text.empty() && text.back() != '.')
        text += '.';
    MessageBox(text, m_title, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    return widgetSet().messageBox({text, caption, flags});
}

void guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        // With no Application the exception is dropped here.
        if (Application)
            Application->HandleException();
    }
}

ApplicationScope::ApplicationScope(std::unique_ptr<WidgetSet> widgetSet)
    : m_widgetSet(std::move(widgetSet))
    , m_previous(win::setDesktop(m_widgetSet.get())) {
    // The desktop is already set by the initialiser list, which TApplication's constructor needs
    // for its title.
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
    Printer = new TPrinter;
}

ApplicationScope::~ApplicationScope() {
    FreeAndNil(Application);
    FreeAndNil(Screen);
    FreeAndNil(Printer);
    // Comes last, so the globals are destroyed with their desktop still installed.
    win::setDesktop(m_previous);
}

} // namespace vcl
