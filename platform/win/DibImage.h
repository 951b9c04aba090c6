// SPDX-License-Identifier: GPL-3.0-or-later
// Packed DIBs as images: the one conversion that DrawDib, StretchDIBits and the playback device's
// window share.
#pragma once

#include "platform/win/DibView.h"
#include "platform/win/Image.h"

#include <optional>

namespace win {

// Converts `dib` into `into` as an opaque (Rgb32) image, reusing its memory when the size matches;
// false, with `into` untouched, when the DIB has no pixels. With `region` (in image coordinates,
// top row 0) only the pixels inside it are converted; the rest of `into` keeps what it held.
bool convertDib(const DibView& dib, Image& into, const std::optional<Rect>& region = std::nullopt);

// Converts `region` of `dib` (image coordinates, top row 0) into `target`, an Rgb32 or
// premultiplied Argb32 image, with the region's top left corner at `at`: opaque pixels, written
// over what was there; an empty region converts nothing. False, with `target` untouched, for
// another image format, or when the region is not inside the DIB or does not fit the target there.
bool drawDib(const DibView& dib, Image& target, Point at, const Rect& region);

} // namespace win
