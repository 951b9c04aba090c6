// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ScreenPacing.h"

#include "platform/vcl/Controls.h"

#include <algorithm>

namespace vcl::detail {

namespace {
// Shows the first change after a quiet frame at once through showNow and holds later ones, one
// merged rectangle per control, until the timer runs showPending. The list keeps plain pointers,
// so a control must be passed to forget before it is destroyed.
std::chrono::steady_clock::duration refreshPeriod() {
    const double hertz = std::max(1.0, widgetSet().screen().refreshRate);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1 / hertz));
}

TRect united(const TRect& a, const TRect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}
} // namespace

ScreenPacing::ScreenPacing()
    : m_frame(refreshPeriod())
    , m_nextFrame(widgetSet().createTimer([this] { showPending(); }, true)) {}

void ScreenPacing::show(TControl& control, const TRect& area) {
    const Clock::time_point now = Clock::now();
    if (!m_nextFrame->active() && now - m_lastShown >= m_frame) {
        m_lastShown = now;
        control.showNow(area);
        return;
    }
    auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                [&](const auto& entry) { return entry.first == &control; });
    if (pending == m_pending.end())
        m_pending.emplace_back(&control, area);
    else
        pending->second = united(pending->second, area);
    // An idle timer here means less than a frame has passed, so the wait is positive. At 60 Hz, 5
    // ms after the last showing, 11.67 ms remain and round up to 12; rounding down would fire
    // early.
    if (!m_nextFrame->active())
        m_nextFrame->start(
            std::chrono::ceil<std::chrono::milliseconds>(m_lastShown + m_frame - now));
}

void ScreenPacing::forget(const TControl& control) {
    std::erase_if(m_pending, [&](const auto& entry) { return entry.first == &control; });
}

void ScreenPacing::showPending() {
    m_lastShown = Clock::now();
    // The list is emptied first, so a show call made during showNow adds to a fresh list, not to
    // the one being walked.
    for (const auto& [control, area] : std::exchange(m_pending, {}))
        control->showNow(area);
}

} // namespace vcl::detail
