#include "platform/vcl/ScreenPacing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vcl::detail {

namespace {
// The screen's refresh period; 60 Hz when it reports none.
std::chrono::steady_clock::duration refreshPeriod() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hertz = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1 / hertz));
}
} // namespace

ScreenPacing::ScreenPacing()
    : m_frame(refreshPeriod()) {
    m_nextFrame.setSingleShot(true);
    m_nextFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_nextFrame, &QTimer::timeout, this, [this] { showPending(); });
}

void ScreenPacing::show(QWidget* widget, const QRect& area) {
    const Clock::time_point now = Clock::now();
    if (!m_nextFrame.isActive() && now - m_lastShown >= m_frame) {
        m_lastShown = now;
        widget->update(area);
        return;
    }
    auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                [&](const auto& entry) { return entry.first == widget; });
    if (pending == m_pending.end())
        m_pending.emplace_back(widget, QRegion(area));
    else
        pending->second += area;
    if (!m_nextFrame.isActive())
        m_nextFrame.start(
            std::chrono::ceil<std::chrono::milliseconds>(m_lastShown + m_frame - now));
}

void ScreenPacing::showPending() {
    m_lastShown = Clock::now();
    for (const auto& [widget, area] : std::exchange(m_pending, {}))
        if (widget)
            widget->update(area);
}

} // namespace vcl::detail
