// SPDX-License-Identifier: GPL-3.0-or-later
// Window handles and message delivery: SendMessage at once, PostMessage from any thread onto
// the user-interface thread, broadcasts to top-level windows, stale handles.
#include "platform/win/WindowRegistry.h"

#include "platform/win/winuser.h"
#include "tests/platform/win/QueueDesktop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

// Registered for exactly its own lifetime. m_topLevel is declared before handle and so is already
// set when the constructor registers the window.
class RecordingWindow final : public win::Window {
public:
    explicit RecordingWindow(bool topLevel = true)
        : m_topLevel(topLevel)
        , handle(win::registerWindow(*this)) {}
    ~RecordingWindow() override { win::unregisterWindow(handle); }

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        received.push_back({msg, wParam, lParam, std::this_thread::get_id()});
        // Mixing both arguments into the result lets a test tell that it came from this handler:
        // WM_USER with lParam 40 gives WM_USER + 40.
        return static_cast<LRESULT>(msg + lParam);
    }
    bool isTopLevel() const override { return m_topLevel; }

    bool m_topLevel;
    HWND handle;
    std::vector<Received> received;
};

// Runs the posted calls on the calling thread, waiting up to 10 ms a turn, until done() holds.
// After 5 seconds it gives up without reporting a failure, so the caller has to check the
// condition again.
void pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        wintest::QueueDesktop::installed().run(std::chrono::milliseconds(10));
}

TEST(WindowRegistry, SendMessageRunsTheHandlerAtOnceAndReturnsItsResult) {
    RecordingWindow window;
    EXPECT_NE(window.handle, HWND_NONE);
    EXPECT_EQ(SendMessage(window.handle, WM_USER, 3, 40), static_cast<LRESULT>(WM_USER + 40));
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].wParam, 3);
}

TEST(WindowRegistry, MessagesPostedFromAnotherThreadArriveInOrderOnTheUserInterfaceThread) {
    RecordingWindow window;
    std::thread poster([&] {
        for (LPARAM i = 0; i < 50; ++i)
            EXPECT_TRUE(PostMessage(window.handle, MM_MCINOTIFY, 1, i));
    });
    // Once joined, all 50 posts have been made, so an empty list shows that posting alone delivers
    // nothing.
    poster.join();
    EXPECT_TRUE(window.received.empty()); // nothing runs until the event loop does
    pumpUntil([&] { return window.received.size() == 50; });
    // Stops here when messages are missing, before the loop indexes past the end.
    ASSERT_EQ(window.received.size(), 50u);
    for (LPARAM i = 0; i < 50; ++i) {
        EXPECT_EQ(window.received[i].msg, MM_MCINOTIFY);
        EXPECT_EQ(window.received[i].lParam, i);
        // The handler ran on the thread that pumps, not on the one that posted.
        EXPECT_EQ(window.received[i].thread, std::this_thread::get_id());
    }
}

TEST(WindowRegistry, AMessageForAWindowThatIsGoneIsDropped) {
    HWND stale;
    {
        auto window = std::make_unique<RecordingWindow>();
        stale = window->handle;
        // Accepted because the window still exists, but its delivery is left in the queue when the
        // window is destroyed at the end of this block.
        EXPECT_TRUE(PostMessage(stale, WM_USER, 0, 0));
    }
    RecordingWindow next;
    EXPECT_NE(next.handle, stale); // handles are not reused
    EXPECT_FALSE(PostMessage(stale, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(stale, WM_USER, 0, 0), 0);
    // Runs the delivery queued for the destroyed window; it must neither fail nor end up at the
    // window registered since.
    wintest::QueueDesktop::installed().run();
    EXPECT_TRUE(next.received.empty());
    EXPECT_FALSE(PostMessage(HWND_NONE, WM_USER, 0, 0));
}

TEST(WindowRegistry, ABroadcastReachesEveryTopLevelWindowOnly) {
    RecordingWindow first, second;
    RecordingWindow child(false);
    // The window named in wParam gets the broadcast too. The registry tells the child apart by
    // isTopLevel(), which it answers with false.
    SendMessage(HWND_BROADCAST, WM_PALETTECHANGED, static_cast<WPARAM>(first.handle), 0);
    ASSERT_EQ(first.received.size(), 1u);
    ASSERT_EQ(second.received.size(), 1u);
    EXPECT_EQ(second.received[0].msg, WM_PALETTECHANGED);
    EXPECT_EQ(second.received[0].wParam, static_cast<WPARAM>(first.handle));
    EXPECT_TRUE(child.received.empty());
}

} // namespace
