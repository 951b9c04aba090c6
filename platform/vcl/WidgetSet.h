// SPDX-License-Identifier: GPL-3.0-or-later
// The widget set: what the class library needs of a desktop toolkit, behind an interface of its
// own, as the Lazarus library keeps its widget sets behind its WS classes. The library reaches the
// desktop only through it: its windows, menus, timers, dialogs and message boxes, its bell, its
// message loop, its screen and what assistive technology hears. The program
// runs on the Qt widget set (platform/vcl/qt); tests may run on one of their own.
//
// One widget set serves the whole process: an ApplicationScope installs it for its lifetime.
// User-interface thread only.
#pragma once

#include "platform/vcl/WSControls.h"
#include "platform/win/Desktop.h"
#include "platform/win/gdi.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A timer of the widget set: calls its function from the event loop every interval while it is
// started, or once when it was made single-shot.
class WSTimer {
public:
    virtual ~WSTimer() = default;
    // Starts counting the interval from now, again when it runs.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

// How a menu item shows: its caption ("&" marks the accelerator), check mark and state.
struct MenuItemLook {
    std::string caption;
    bool separator = false;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

// A menu item as the desktop shows it: an entry of a menu bar or of a menu, with a menu of its
// own once it has items.
class WSMenuItem {
public:
    virtual ~WSMenuItem() = default;
    virtual void setLook(const MenuItemLook& look) = 0;
    // The items of its menu, in order (each outlives its place there); none removes the menu.
    virtual void setItems(const std::vector<WSMenuItem*>& items) = 0;
};

// A modal window for a long job on the user-interface thread: how many steps are done, the time
// left and a Cancel button. A cancel (the button, Escape, closing the window) is noted, and the
// window says so and stays until it is destroyed.
class WSProgressWindow {
public:
    virtual ~WSProgressWindow() = default;
    virtual void setProgress(int done, const std::string& countText) = 0;
    virtual void setTimeLeft(const std::string& text) = 0;
    virtual bool cancelled() const = 0;
};

// One print job: its pages drawn on `page()` one after the other, the document handed over at the
// end. A job dropped before its end prints nothing.
class WSPrintJob {
public:
    virtual ~WSPrintJob() = default;
    // The page being drawn, in device pixels of the printable area.
    virtual win::DeviceContext& page() = 0;
    virtual void newPage() = 0;
    // Ends the document and hands it over; raises EPrinter naming the file or the printer and
    // the reason when that fails.
    virtual void end() = 0;
};

// The printer and the settings the print dialog chose, which stay for the next job.
class WSPrinter {
public:
    virtual ~WSPrinter() = default;
    virtual bool landscape() const = 0;
    virtual void setLandscape(bool landscape) = 0;
    // The capabilities of the chosen printer and page (GetDeviceCaps); drawing on it does nothing.
    virtual win::DeviceContext& deviceContext() = 0;
    // Starts a job of one document titled `title` (empty: the printing system's default); raises
    // EPrinter when there is nothing to print on or the job cannot be started there.
    virtual std::unique_ptr<WSPrintJob> startJob(const std::string& title) = 0;
};

class WidgetSet : public win::Desktop {
public:
    // The native window of `control` (which outlives it), reporting to `events`.
    virtual std::unique_ptr<WSWindow> createWindow(WindowKind kind, WSWindowEvents& events,
                                                   TControl& control) = 0;
    // A timer that calls `onTimer` (which the timer may not outlive).
    virtual std::unique_ptr<WSTimer> createTimer(std::function<void()> onTimer,
                                                 bool singleShot = false) = 0;
    // A menu item: `chosen` runs when the user chooses an item without a menu of its own,
    // `opening` when its menu is about to show.
    virtual std::unique_ptr<WSMenuItem> createMenuItem(std::function<void()> chosen,
                                                       std::function<void()> opening) = 0;
    // The desktop's printer, as the printing system offers it.
    virtual std::unique_ptr<WSPrinter> createPrinter() = 0;
    // The cursor over every window of the program (a TCursor); crDefault gives each window its
    // own again.
    virtual void setScreenCursor(int cursor) = 0;

    // The modal dialogs. A file dialog answers with the chosen name, or nothing for Cancel; the
    // print dialog edits the settings of the printer object's printer and answers true for OK; a
    // message box answers with the button pressed (IDOK).
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    virtual bool printDialog(TPrinter& printer) = 0;
    virtual int messageBox(const MessageBoxRequest& box) = 0;
    // Shows a progress window titled `caption` for `total` steps over the active window.
    virtual std::unique_ptr<WSProgressWindow> createProgressWindow(const std::string& caption,
                                                                   int total) = 0;

    // Puts a bitmap on the desktop's clipboard, in place of what was there: `bmpFile` is the
    // bitmap as a BMP file holds it. The program serves it from then on, until something else is
    // copied there.
    virtual void setClipboardBitmap(const std::vector<std::uint8_t>& bmpFile) = 0;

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
