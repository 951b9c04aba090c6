// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop the platform tests run on, without a toolkit: no bell, a screen of 640 x 480, and
// posted calls kept in a queue until the test runs it from its own thread.
#pragma once

#include "platform/win/Desktop.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace wintest {

class QueueDesktop final : public win::Desktop {
public:
    QueueDesktop();
    ~QueueDesktop() override;

    void beep(UINT) override {}
    Screen screen() const override { return {640, 480, 169, 127, 24, 60, 0, 0, 640, 480}; }
    void post(std::function<void()> call) override;

    // Runs the calls posted so far; when there are none, waits at most `timeout` for one.
    void run(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

    static QueueDesktop& installed();

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_calls;
    win::Desktop* m_previous;
};

} // namespace wintest
