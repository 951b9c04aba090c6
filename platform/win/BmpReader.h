// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Windows bitmap (BMP) files: what a form file stores as a glyph or an icon.
#pragma once

#include "platform/win/Image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace win {

// The picture of the BMP file `file` (a BITMAPFILEHEADER, the DIB's header and colour table, its
// rows) as an opaque image; nothing when the file holds no DIB that the platform reads (see
// parseDib) or is cut short.
std::optional<Image> readBmp(std::span<const std::uint8_t> file);

} // namespace win
