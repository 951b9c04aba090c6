/*
 * Maps integer handles to window pointers it does not own, and carries messages to those windows.
 * SendMessage looks the handle up and calls the handler directly, while PostMessage wraps the
 * message in a Qt event that a receiver object unpacks later on the application's thread. The
 * table and the handle counter share one mutex, which is released before handleMessage runs, so
 * handlers may send messages or register windows themselves.
 */
#include "platform/win/WindowRegistry.h"

#include "platform/win/winuser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <map>
#include <mutex>
#include <vector>

namespace win {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::uint32_t, Window*> windows;
    // Counting starts at 1 because 0 is HWND_NONE.
    std::uint32_t next = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// A posted window message, delivered on the thread of the application object.
class PostedMessageEvent final : public QEvent {
public:
    // The number is registered once and then reused, so that the event's constructor and the
    // receiver's check agree on it.
    static QEvent::Type type() {
        static const auto id = static_cast<QEvent::Type>(QEvent::registerEventType());
        return id;
    }
    PostedMessageEvent(HWND target, UINT message, WPARAM w, LPARAM l)
        : QEvent(type())
        , window(target)
        , msg(message)
        , wParam(w)
        , lParam(l) {}

    HWND window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class PostedMessageReceiver final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != PostedMessageEvent::type())
            return QObject::event(e);
        const auto& posted = static_cast<const PostedMessageEvent&>(*e);
        // The window may have gone while the message waited: then it is dropped.
        if (Window* target = findWindow(posted.window))
            target->handleMessage(posted.msg, posted.wParam, posted.lParam);
        return true;
    }
};

// The receiver lives on the application's thread, whichever thread posts first.
QObject* postedMessageReceiver() {
    static PostedMessageReceiver* receiver = [] {
        auto* r = new PostedMessageReceiver;
        if (auto* app = QCoreApplication::instance())
            r->moveToThread(app->thread());
        return r;
    }();
    return receiver;
}

} // namespace

HWND registerWindow(Window& window) {
    auto& r = registry();
    const std::lock_guard lock(r.mutex);
    std::uint32_t id = r.next++;
    // The value 0xFFFF is reserved for broadcasts: when the counter yields 65535, the window gets
    // 65536 and the next one 65537.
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
        // isTopLevel runs with the lock held and must not call back into the registry, as
        // std::mutex is not recursive.
        for (const auto& [id, w] : r.windows)
            if (w->isTopLevel())
                topLevel.push_back(HWND{id});
    }
    for (const HWND handle : topLevel)
        if (win::Window* target = win::findWindow(handle))
            target->handleMessage(msg, wParam, lParam);
    return 0;
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Posting needs a single live window and an application object; the window is looked up again
    // at delivery.
    if (window == HWND_BROADCAST || !win::isWindow(window) || !QCoreApplication::instance())
        return FALSE;
    // Qt takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(win::postedMessageReceiver(),
                                new win::PostedMessageEvent(window, msg, wParam, lParam));
    return TRUE;
}
