// The widget set: what the class library needs of a desktop toolkit, behind an interface of its
// own, as the Lazarus library keeps its widget sets behind its WS classes. The library reaches the
// desktop only through it: its dialogs and message boxes, its bell, its message loop. The program
// runs on the Qt widget set (platform/vcl/qt); tests may run on one of their own.
//
// One widget set serves the whole process: an ApplicationScope installs it for its lifetime.
// User-interface thread only.
#pragma once

#include "platform/win/Desktop.h"

#include <chrono>
#include <optional>
#include <string>

namespace vcl {

class TPrinter;

// What a file dialog is asked to show (the TOpenDialog's settings).
struct FileDialogRequest {
    bool save = false;
    std::string title;
    // "Name|pattern[;pattern]|..."; FilterIndex counts from 1.
    std::string filter;
    int filterIndex = 1;
    std::string fileName;
    std::string initialDir;
    std::string defaultExt;
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT flags = 0; // MB_OK with an MB_ICON... value
};

class WidgetSet : public win::Desktop {
public:
    // The modal dialogs. A file dialog answers with the chosen name, or nothing for Cancel; the
    // print dialog edits the printer object's settings and answers true for OK; a message box
    // answers with the button pressed (IDOK).
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    virtual bool printDialog(TPrinter& printer) = 0;
    virtual int messageBox(const MessageBoxRequest& box) = 0;

    // The message loop: runs until quit() and returns its exit code.
    virtual int run() = 0;
    // Ends the running message loop with `exitCode` once control returns to it.
    virtual void quit(int exitCode) = 0;
    // Handles every pending event (input, posted messages, timers due, paints), then returns.
    virtual void processMessages() = 0;
    // Handles the pending events; when there are none, waits for the next one, at most `timeout`,
    // and handles it.
    virtual void handleMessage(std::chrono::milliseconds timeout) = 0;
    // How long a press lasts before the desktop takes it as held rather than part of a click.
    virtual std::chrono::milliseconds pressAndHoldDelay() const = 0;

    // The program's name as started (its file name without folder and extension), and the title
    // the desktop shows for it.
    virtual std::string programName() const = 0;
    virtual void setApplicationTitle(const std::string& title) = 0;
};

// The installed widget set; ApplicationScope must exist.
WidgetSet& widgetSet();

} // namespace vcl
