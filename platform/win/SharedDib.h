// SPDX-License-Identifier: GPL-3.0-or-later
// A picture held as the rows of an uncompressed DIB that nobody changes once it is made, shared by
// whoever keeps it: DrawDib's prepared frame, which a bitmap it is drawn into keeps rather than
// copies. Whoever makes one owns its memory and decides where it goes when the last holder lets
// go; any thread may read it and let it go.
#pragma once

#include "platform/win/DibView.h"

namespace win {

class SharedDib {
public:
    SharedDib() = default;
    SharedDib(const SharedDib&) = delete;
    SharedDib& operator=(const SharedDib&) = delete;
    virtual ~SharedDib() = default;

    // The pixels, the same for the picture's whole life: bottom-up, 8 bits with a colour table or
    // 24 bits, rows padded to 32 bits.
    virtual DibView view() const = 0;
};

} // namespace win
