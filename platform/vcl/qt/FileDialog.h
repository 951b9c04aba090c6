// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialog of the Qt widget set: Qt's own dialog (not the desktop's native one), so that a
// user or a test can type a path into the file-name box and press Enter. Patterns match regardless
// of case, so "*.AVI" lists movie.avi; a wildcard file name ("*.BMP") shows in the name box and
// filters the list the same way, and confirming a wildcard typed there filters by it instead of
// choosing a file.
#pragma once

#include "platform/vcl/WidgetSet.h"

#include <QFileDialog>
#include <memory>

namespace vcl::qt {

// The dialog for `request`, configured but not shown.
std::unique_ptr<QFileDialog> createFileDialog(const FileDialogRequest& request,
                                              QWidget* parent = nullptr);

} // namespace vcl::qt
