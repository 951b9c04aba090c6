// SPDX-License-Identifier: GPL-3.0-or-later
// The class library's colours and controls' surfaces as Qt sees them, for the Qt widget set and
// for tests that look at what was drawn.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/qt/QtPainter.h"

#include <QColor>
#include <QImage>

namespace vcl::qt {

inline QColor toQColor(TColor color) {
    return QColor::fromRgb(toArgb(color));
}

// A copy of the surface of `control`'s whole window.
inline QImage surfaceOf(const TControl& control) {
    return imageOf(control.surface().view()).copy();
}

} // namespace vcl::qt
