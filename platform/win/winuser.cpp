// Placeholder until the toolkit's window registry lands: no windows exist yet, so a message has
// nobody to reach.
#include "platform/win/winuser.h"

LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

BOOL MessageBeep(UINT) {
    return TRUE;
}

int GetSystemMetrics(int) {
    return 0;
}
