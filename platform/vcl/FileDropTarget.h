// Files dragged from the desktop onto a window that accepts them: the drag and drop of the
// control's widget, turned into the WM_DROPFILES that its window is posted. Internal to the
// library.
#pragma once

namespace vcl {
class TWinControl;
namespace detail {

// Makes the widget of `control` take files dropped on it, or on a child that takes none, and
// post their names to the control's window; or stops that.
void acceptFileDrops(TWinControl& control, bool accept);

} // namespace detail
} // namespace vcl
