// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/Desktop.h"

#include <utility>

namespace win {

namespace {
// Keeps the current desktop in one static pointer, neither owned nor locked, which setDesktop
// swaps and desktop reads.
Desktop*& installed() {
    static Desktop* current = nullptr;
    return current;
}
} // namespace

Desktop* desktop() {
    return installed();
}

Desktop* setDesktop(Desktop* desktop) {
    return std::exchange(installed(), desktop);
}

} // namespace win
