// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace vcl {

// Runs OnTimer from a widget set timer, which update stops and starts again whenever the enabled
// state or the interval really changes.
TTimer::TTimer(TComponent* owner)
    : TComponent(owner)
    , m_timer(widgetSet().createTimer([this] {
        if (OnTimer)
            guarded([&] { OnTimer(this); });
    })) {
    update();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void TTimer::SetInterval(unsigned interval) {
    // Writing the same interval again must not reach update, which would restart the count.
    if (interval == m_interval)
        return;
    m_interval = interval;
    update();
}

void TTimer::update() {
    // Restarting counts the interval from now, as re-enabling a timer does.
    m_timer->stop();
    // An interval of 0 leaves the timer stopped even while it is enabled.
    if (m_enabled && m_interval > 0)
        m_timer->start(std::chrono::milliseconds(m_interval));
}

} // namespace vcl
