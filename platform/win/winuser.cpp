// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/winuser.h"

#include "platform/win/Desktop.h"

// Answers beep and metric calls through the desktop where one exists: without it a beep is skipped
// but still returns TRUE, and the screen measures 0 by 0. Border and frame widths are constants.
BOOL MessageBeep(UINT type) {
    if (win::Desktop* desktop = win::desktop())
        desktop->beep(type);
    return TRUE;
}

int GetSystemMetrics(int index) {
    const win::Desktop* desktop = win::desktop();
    switch (index) {
    case SM_CXSCREEN:
        return desktop ? desktop->screen().width : 0;
    case SM_CYSCREEN:
        return desktop ? desktop->screen().height : 0;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    default:
        return 0;
    }
}
