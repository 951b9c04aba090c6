// SPDX-License-Identifier: GPL-3.0-or-later
// The Align property as the program's button and spin-edit variants publish it: the base
// control's own alignment, declared default alNone.
#pragma once

#include "platform/vcl/Properties.h"

vcl::PropertyInfo publishedAlign();
