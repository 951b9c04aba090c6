// SPDX-License-Identifier: GPL-3.0-or-later
// A modal window for a long job that runs on the user-interface thread: how many of its steps are
// done, the time it has left, and a Cancel button.
//
// While the window is shown only it takes input; the program's other windows wait, but still
// repaint. The job calls ProcessMessages or WaitMessage between its steps, so that the window
// repaints and a cancel is heard: the Cancel button (a click, or Enter or Space on it), Escape and
// closing the window all cancel, and the window then stays up, saying so, until the job destroys
// it. Made, used and destroyed on the user-interface thread; Wake alone may be called from any
// thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace vcl {

class TProgressDialog {
public:
    // Shows the window titled `Caption` over the active window, for `Total` steps; `DoneText`
    // names what a step does ("images saved": "3 of 10 images saved").
    TProgressDialog(const std::string& Caption, const std::string& DoneText, int Total);
    ~TProgressDialog();
    TProgressDialog(const TProgressDialog&) = delete;
    TProgressDialog& operator=(const TProgressDialog&) = delete;

    // `Done` steps of Total are done; the count and the time left show at the next repaint.
    void SetProgress(int Done);
    // Whether the user has cancelled.
    bool Cancelled() const;

    // Handles every pending event, then returns.
    void ProcessMessages();
    // Handles the pending events; when there are none, waits for the next one (or a Wake), at
    // most `Timeout`, and handles it.
    void WaitMessage(std::chrono::milliseconds Timeout);
    // Ends a WaitMessage of the user-interface thread now. Any thread.
    static void Wake();

private:
    struct Window;
    std::unique_ptr<Window> m_window;
};

// The estimate shown for `Left` to go: "About 45 seconds left", "About 3 minutes 10 seconds left",
// "About 2 hours 5 minutes left".
std::string TimeLeftText(std::chrono::milliseconds Left);

} // namespace vcl
