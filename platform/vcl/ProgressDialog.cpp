// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ProgressDialog.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetSet.h"

#include <algorithm>

namespace vcl {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string plural(long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

} // namespace

std::string TimeLeftText(milliseconds Left) {
    // Rounds up to whole seconds and never shows less than one: 0 and 1 ms both give 1, and 1001
    // ms gives 2.
    const long long seconds = std::max<long long>(1, (Left.count() + 999) / 1000);
    std::string text;
    // Shows at most two units; from an hour up the seconds are dropped, so 7530 seconds reads as 2
    // hours 5 minutes.
    if (seconds < 60)
        text = plural(seconds, "second");
    else if (seconds < 3600)
        text = plural(seconds / 60, "minute") + " " + plural(seconds % 60, "second");
    else
        text = plural(seconds / 3600, "hour") + " " + plural(seconds / 60 % 60, "minute");
    return "About " + text + " left";
}

struct TProgressDialog::Window {
    std::unique_ptr<WSProgressWindow> native;
    std::string doneText;
    int total = 0;
    Clock::time_point started = Clock::now();
    Clock::time_point shown{};
};

TProgressDialog::TProgressDialog(const std::string& Caption, const std::string& DoneText, int Total)
    : m_window(std::make_unique<Window>()) {
    m_window->doneText = DoneText;
    // A negative total becomes 0, which keeps the bounds of the clamp in SetProgress in order.
    m_window->total = std::max(Total, 0);
    m_window->native = widgetSet().createProgressWindow(Caption, m_window->total);
    SetProgress(0);
    // Handles the pending events now, before the job's first step.
    ProcessMessages();
}

TProgressDialog::~TProgressDialog() = default;

void TProgressDialog::SetProgress(int Done) {
    Window& w = *m_window;
    Done = std::clamp(Done, 0, w.total);
    // A label's text costs a layout pass: a few a second are what an eye reads.
    const Clock::time_point now = Clock::now();
    // The first and last counts skip the limit, otherwise a quick final step could leave an old
    // count showing.
    if (Done != 0 && Done != w.total && now - w.shown < milliseconds(100))
        return;
    w.shown = now;
    w.native->setProgress(Done, std::to_string(Done) + " of " + std::to_string(w.total) + " " +
                                    w.doneText);
    // Done above 0 keeps the division below valid, and after a cancel the estimate is no longer
    // updated.
    if (Done > 0 && !w.native->cancelled()) {
        const auto elapsed = std::chrono::duration_cast<milliseconds>(now - w.started);
        // Assumes the remaining steps take as long as the past ones: 4 of 10 done in 10 seconds
        // leaves 10000 * 6 / 4 = 15000 ms.
        const milliseconds left(elapsed.count() * (w.total - Done) / Done);
        w.native->setTimeLeft(TimeLeftText(left));
    }
}

bool TProgressDialog::Cancelled() const {
    return m_window->native->cancelled();
}

void TProgressDialog::ProcessMessages() {
    widgetSet().processMessages();
}

void TProgressDialog::WaitMessage(milliseconds Timeout) {
    widgetSet().handleMessage(Timeout);
}

void TProgressDialog::Wake() {
    // The posted function does nothing; its arrival is what ends the wait. Without a desktop there
    // is nothing to wake.
    if (win::Desktop* desktop = win::desktop())
        desktop->post([] {});
}

} // namespace vcl
