// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/win/QueueDesktop.h"

namespace wintest {

// Keeps the desktop it replaces for the destructor to put back, so nested instances must be
// destroyed in reverse order.
QueueDesktop::QueueDesktop()
    : m_previous(win::setDesktop(this)) {}

QueueDesktop::~QueueDesktop() {
    win::setDesktop(m_previous);
}

void QueueDesktop::post(std::function<void()> call) {
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    m_posted.notify_one();
}

void QueueDesktop::run(std::chrono::milliseconds timeout) {
    std::deque<std::function<void()>> calls;
    {
        std::unique_lock lock(m_mutex);
        m_posted.wait_for(lock, timeout, [&] { return !m_calls.empty(); });
        // Taking the whole queue lets the calls run unlocked; one that posts again does not
        // deadlock, and its call waits for the next run().
        calls.swap(m_calls);
    }
    for (const auto& call : calls)
        call();
}

QueueDesktop& QueueDesktop::installed() {
    // The cast is unchecked: a QueueDesktop must be the installed desktop.
    return static_cast<QueueDesktop&>(*win::desktop());
}

} // namespace wintest
