// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PublishedAlign.h"

#include "platform/vcl/Controls.h"

// Builds the Align property's description over TControl's own getter and setter, naming the values
// through alignNames.
vcl::PropertyInfo publishedAlign() {
    return vcl::property::enumeration<vcl::TControl, vcl::TAlign>(
        "Align", &vcl::TControl::Align, &vcl::TControl::SetAlign, vcl::alignNames, vcl::alNone);
}
