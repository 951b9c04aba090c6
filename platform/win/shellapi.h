// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on a window from the desktop. A window that accepts them (DragAcceptFiles) is
// posted WM_DROPFILES with an HDROP in its wParam once the drop is over; its handler reads the
// names with DragQueryFile and then lets them go with DragFinish. User-interface thread only.
#pragma once

#include "platform/win/windef.h"

#include <string>
#include <vector>

// The files of one drop: a small number naming them until DragFinish; 0 names none.
enum class HDROP : WORD {};

// Whether files dragged over `window` may be dropped on it (the window's WS_EX_ACCEPTFILES).
void DragAcceptFiles(HWND window, BOOL accept);
// With `index` 0xFFFFFFFF: the number of files. With a null `buffer`: the length of the name of
// file `index`. Otherwise copies that name into `buffer` of `size` characters, cut to fit and
// zero-terminated, and returns the characters copied without the zero. 0 for an unknown drop or
// an index past the last file.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// Lets the names of `drop` go; the handle names nothing afterwards.
void DragFinish(HDROP drop);

namespace win {
// A drop of `files` (names as the file system takes them, in the order dropped), for the toolkit
// to post, from the one table of handles; HDROP{} when every number of a 16-bit handle is taken.
HDROP makeDrop(std::vector<std::string> files);
} // namespace win
