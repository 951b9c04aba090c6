#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScreenPacing.h"

#include <QGuiApplication>
#include <QScreen>

namespace vcl {

namespace detail {
ScreenPacing* screenPacing() {
    return Screen ? Screen->m_pacing.get() : nullptr;
}
} // namespace detail

TScreen::TScreen(TComponent* owner)
    : TComponent(owner)
    , m_pacing(std::make_unique<detail::ScreenPacing>()) {}

TScreen::~TScreen() {
    SetCursor(crDefault);
}

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == m_cursor)
        return;
    const bool overriding = m_cursor != crDefault;
    m_cursor = cursor;
    if (cursor == crDefault) {
        if (overriding)
            QGuiApplication::restoreOverrideCursor();
    } else if (overriding) {
        QGuiApplication::changeOverrideCursor(detail::cursorShape(cursor));
    } else {
        QGuiApplication::setOverrideCursor(detail::cursorShape(cursor));
    }
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

} // namespace vcl
