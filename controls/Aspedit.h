// SPDX-License-Identifier: GPL-3.0-or-later
// TASpinEdit: the VCL spin edit with its Align property published. Everything else is
// TSpinEdit's.
#pragma once

#include "platform/vcl/Spin.h"

class TASpinEdit : public vcl::TSpinEdit {
public:
    using vcl::TSpinEdit::TSpinEdit;

    const vcl::ComponentClass& metaClass() const override;
    static const vcl::ComponentClass& classInfo();
};
