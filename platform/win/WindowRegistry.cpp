// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/WindowRegistry.h"

#include "platform/win/Desktop.h"
#include "platform/win/winuser.h"

#include <map>
#include <mutex>
#include <vector>

namespace win {
namespace {

// Maps handle numbers to window pointers under one mutex and delivers messages by looking the
// handle up and calling the window found. The mutex is released before a message handler runs, so
// a handler can register, unregister or send again without deadlock. A sent message runs at once,
// while a posted one is queued on the desktop.
struct Registry {
    std::mutex mutex;
    std::map<std::uint32_t, Window*> windows;
    std::uint32_t next = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

HWND registerWindow(Window& window) {
    auto& r = registry();
    const std::lock_guard lock(r.mutex);
    std::uint32_t id = r.next++;
    // Numbers start at 1, leaving 0 for HWND_NONE, and 0xFFFF is passed over because it means a
    // broadcast: 65534 is followed by 65536.
    if (id == static_cast<std::uint32_t>(HWND_BROADCAST))
        id = r.next++;
    r.windows.emplace(id, &window);
    return HWND{id};
}

void unregisterWindow(HWND handle) {
    auto& r = registry();
    const std::lock_guard lock(r.mutex);
    r.windows.erase(static_cast<std::uint32_t>(handle));
}

Window* findWindow(HWND handle) {
    auto& r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.windows.find(static_cast<std::uint32_t>(handle));
    return it == r.windows.end() ? nullptr : it->second;
}

bool isWindow(HWND handle) {
    return findWindow(handle) != nullptr;
}

} // namespace win

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (window != HWND_BROADCAST) {
        win::Window* target = win::findWindow(window);
        return target ? target->handleMessage(msg, wParam, lParam) : 0;
    }
    // A handler may create or destroy windows: collect the handles first, look each up again.
    std::vector<HWND> topLevel;
    {
        auto& r = win::registry();
        const std::lock_guard lock(r.mutex);
        // isTopLevel runs with the mutex held, so an implementation must not call back into the
        // registry.
        for (const auto& [id, w] : r.windows)
            if (w->isTopLevel())
                topLevel.push_back(HWND{id});
    }
    // The map is ordered by handle, so older windows hear the message first; windows created by a
    // handler are not in the list.
    for (const HWND handle : topLevel)
        if (win::Window* target = win::findWindow(handle))
            target->handleMessage(msg, wParam, lParam);
    return 0;
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    win::Desktop* desktop = win::desktop();
    if (window == HWND_BROADCAST || !win::isWindow(window) || !desktop)
        return FALSE;
    // The window may have gone while the message waited: then it is dropped.
    desktop->post([=] {
        if (win::Window* target = win::findWindow(window))
            target->handleMessage(msg, wParam, lParam);
    });
    // TRUE means that the message was queued, not that it was handled.
    return TRUE;
}
