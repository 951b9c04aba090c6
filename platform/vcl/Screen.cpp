// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScreenPacing.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

namespace detail {
// Holds the cursor, passed to the widget set only when it changes, and the frame pacing, which
// other code reaches through a function that gives null without a Screen object.
ScreenPacing* screenPacing() {
    return Screen ? Screen->m_pacing.get() : nullptr;
}
} // namespace detail

TScreen::TScreen(TComponent* owner)
    : TComponent(owner)
    , m_pacing(std::make_unique<detail::ScreenPacing>()) {}

TScreen::~TScreen() {
    // SetCursor returns early if crDefault is already set, so the widget set is called only when
    // needed.
    SetCursor(crDefault);
}

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    widgetSet().setScreenCursor(cursor);
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

} // namespace vcl
