// SPDX-License-Identifier: GPL-3.0-or-later
// TABitbtn: the VCL bitmap button with its Align property published, so that a row of buttons
// lines up from an edge of its parent like panels do. Everything else is TBitBtn's.
#pragma once

#include "platform/vcl/Buttons.h"

class TABitbtn : public vcl::TBitBtn {
public:
    using vcl::TBitBtn::TBitBtn;

    const vcl::ComponentClass& metaClass() const override;
    static const vcl::ComponentClass& classInfo();
};
