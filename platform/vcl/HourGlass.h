// SPDX-License-Identifier: GPL-3.0-or-later
// The hourglass for the whole run of a command: the application-wide cursor is crHourGlass while
// the object lives and crDefault once it goes, also when the command ends with an error.
#pragma once

#include "platform/vcl/Forms.h"

namespace vcl {

class HourGlass {
public:
    HourGlass() { Screen->SetCursor(crHourGlass); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
    ~HourGlass() { Screen->SetCursor(crDefault); }
};

} // namespace vcl
