// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt widget set's progress window: a modal dialog with the count, a bar, the time left and a
// Cancel button that has the focus.
#pragma once

#include "platform/vcl/WidgetSet.h"

#include <memory>
#include <string>

namespace vcl::qt {

std::unique_ptr<WSProgressWindow> createProgressWindow(const std::string& caption, int total);

} // namespace vcl::qt
