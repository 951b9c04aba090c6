// The desktop that the Windows-style calls run on: its bell, for now. The toolkit's widget set is
// the desktop (vcl::WidgetSet); ApplicationScope installs it for its lifetime. Without one the
// calls do nothing. User-interface thread only.
#pragma once

#include "platform/win/windef.h"

namespace win {

class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    virtual ~Desktop() = default;

    // Sounds the bell for a MessageBeep of `type` (MB_OK, MB_ICONHAND ...).
    virtual void beep(UINT type) = 0;
};

// The installed desktop, or null.
Desktop* desktop();
// Installs `desktop` (null for none) and returns the one installed before.
Desktop* setDesktop(Desktop* desktop);

} // namespace win
