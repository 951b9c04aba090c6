// SPDX-License-Identifier: GPL-3.0-or-later
// The table of live windows behind HWND values, and the delivery of messages to them.
//
// A window registers itself when its handle is created and unregisters before it goes away.
// Handles are never reused while the program runs, so a stale handle names no window. The table
// may be read from any thread (PostMessage checks it); windows are registered, unregistered and
// called on the user-interface thread only.
#pragma once

#include "platform/win/windef.h"

namespace win {

class DeviceContext;

// What the registry knows of a window: its message entry and whether it is top-level (the
// windows that HWND_BROADCAST reaches).
class Window {
public:
    virtual ~Window() = default;
    // Handles one message and returns its result. Called on the user-interface thread.
    virtual LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool isTopLevel() const = 0;
    // The device context over the window's client area (what GetDC hands out), or null when the
    // window draws nothing. User-interface thread only.
    virtual DeviceContext* deviceContext() { return nullptr; }
    // Lets files dragged from the desktop be dropped on the window (WS_EX_ACCEPTFILES), or stops
    // that. User-interface thread only.
    virtual void acceptFiles(bool) {}
};

// Registers `window` under a new handle. The window stays owned by the caller.
HWND registerWindow(Window& window);
void unregisterWindow(HWND handle);
// The window registered under `handle`, or null. Any thread may look; only the user-interface
// thread may use the window found.
Window* findWindow(HWND handle);
bool isWindow(HWND handle);

} // namespace win
