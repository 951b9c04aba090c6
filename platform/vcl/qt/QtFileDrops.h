// SPDX-License-Identifier: GPL-3.0-or-later
// Files dragged from the desktop onto a window that accepts them: the drag and drop of the
// window's widget, turned into the WM_DROPFILES that the control's window is posted.
#pragma once

#include "platform/vcl/qt/QtWindow.h"

namespace vcl::qt {

// Makes `window` take files dropped on it, or on a child that takes none, and post their names to
// its control's window; or stops that.
void acceptFileDrops(QtWindow& window, bool accept);

} // namespace vcl::qt
