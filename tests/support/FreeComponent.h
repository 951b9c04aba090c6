// SPDX-License-Identifier: GPL-3.0-or-later
// Ownership of a component made without an owner: Free() instead of delete, as the toolkit
// expects, so that std::unique_ptr can hold a form or a control of a test.
#pragma once

#include "platform/vcl/Classes.h"

namespace testsupport {

struct FreeComponent {
    void operator()(vcl::TComponent* component) const { component->Free(); }
};

} // namespace testsupport
