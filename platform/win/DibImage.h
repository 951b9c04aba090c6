// Packed DIBs as Qt images: the one conversion that DrawDib, StretchDIBits and the bitmap object
// share.
#pragma once

#include "platform/win/dib.h"

#include <QImage>

namespace win {

// Converts the DIB with header `header`, colour table `colours` (may be null for 16-, 24- and
// 32-bit DIBs) and pixel rows `bits` into `into` as a top-down Format_RGB32 image, reusing its
// memory when the size matches. Handles BI_RGB at 1, 4, 8, 16, 24 and 32 bits and BI_BITFIELDS at
// 16 and 32 bits, stored bottom-up or top-down. False, with `into` untouched, for anything else.
// With `region` (in image coordinates, top row 0) only the pixels inside it are converted; the
// rest of `into` keeps what it held.
bool convertDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, const void* bits,
                QImage& into, const QRect& region = QRect());

// Converts `region` of the same DIBs (image coordinates, top row 0) into `target`, an RGB32 or
// premultiplied ARGB32 image, with the region's top left corner at `at`: opaque pixels, written
// over what was there; an empty region converts nothing. False, with `target` untouched, for
// another DIB or image format, or when the region is not inside the DIB or does not fit the target
// there.
bool drawDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, const void* bits,
             QImage& target, QPoint at, const QRect& region);

// The colour table that follows `header` in a packed DIB, and the rows after it.
const RGBQUAD* packedDibColours(const BITMAPINFOHEADER& header);
const void* packedDibBits(const BITMAPINFOHEADER& header);

} // namespace win
