// SPDX-License-Identifier: GPL-3.0-or-later
// The test's own connection to the X server: finding top-level windows by title, taking
// screenshots and typing through the XTest extension, like a user at the keyboard.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace e2e {

using XWindow = unsigned long;

class XClient {
public:
    // Connects to `display`; throws std::runtime_error when the server is not there or has no
    // XTest extension.
    explicit XClient(const std::string& display);
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    ~XClient();

    // A mapped top-level window whose title is `title`, once one appears within `timeout`.
    std::optional<XWindow> waitForWindow(const std::string& title,
                                         std::chrono::milliseconds timeout);

    // A mapped top-level window whose title is `title`, if there is one now.
    std::optional<XWindow> findWindow(const std::string& title);
    // Every mapped top-level window titled `title` now (a program's message box is titled as its
    // main window is).
    std::vector<XWindow> findWindows(const std::string& title);

    // Whether no mapped top-level window titled `title` is left, or none is left within `timeout`.
    bool waitForNoWindow(const std::string& title, std::chrono::milliseconds timeout);

    // The window's area in root coordinates (its inside: no window manager frames it).
    QRect geometry(XWindow window);

    // What the screen shows in `area` (root coordinates), menus and other windows above included.
    QImage grab(const QRect& area);

    // Gives `window` the keyboard focus.
    void focus(XWindow window);

    // Presses the keys named (X keysym names such as "Alt_L", "v", "Down", "Return") one after the
    // other and releases them in reverse order: a chord such as Alt+V, or a single key.
    void type(std::initializer_list<const char*> keys);

    // Types `text` (printable ASCII) key by key, holding Shift for the characters that need it.
    void typeText(const std::string& text);

    // Moves the pointer to `at` (root coordinates).
    void movePointer(const QPoint& at);

    // Presses and releases the left button where the pointer is, both sent at once; returns when
    // both have been sent on to the program under the pointer.
    void click();

    // Presses, or releases, the left button where the pointer is; returns when the event has been
    // sent on to the program under the pointer.
    void pressButton();
    void releaseButton();

    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void requestClose(XWindow window);

private:
    _XDisplay* m_display = nullptr;
};

} // namespace e2e
