// SPDX-License-Identifier: GPL-3.0-or-later
// What the decoders make of a video stream's DIB format beyond its layout (which the bitmap module,
// platform/win/DibHeader.h, reads): grey FourCCs and palettized formats.
#pragma once

#include "platform/win/dib.h"

namespace vfw::decode {

// FourCCs of 8-bit grey uncompressed video (Y800 and its aliases).
bool isGreyFourcc(DWORD compression);

// True for the formats the frame reader delivers as 8-bit with the stream's own colour table.
bool isPalettized(const BITMAPINFOHEADER& header);

} // namespace vfw::decode
