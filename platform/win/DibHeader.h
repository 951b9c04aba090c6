// SPDX-License-Identifier: GPL-3.0-or-later
// A DIB's header as files carry it, in a stream's format or a palette change: a BITMAPINFOHEADER
// followed by its colour table, its bit-field masks or a codec's extra data. Every number is
// checked against the block it comes in.
#pragma once

#include "platform/win/dib.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace win {

// The header at the start of `block`, or nothing when the block is too short or the header's
// dimensions are outside dibSizeAllowed. A biSize too small or larger than the block is taken
// as 40: writers get it wrong, and the fields themselves are what counts.
std::optional<BITMAPINFOHEADER> readDibHeader(std::span<const std::uint8_t> block);

// The colour table that follows the header (none for BI_BITFIELDS): biClrUsed entries, or the
// full table at 8 bits and less, at most 256 and cut to what the block holds. It points into
// `block`.
std::span<const RGBQUAD> dibColorTable(std::span<const std::uint8_t> block);

// The red, green and blue masks of a BI_BITFIELDS header: right after the fields of
// BITMAPINFOHEADER, where they follow a 40-byte header and stand inside a larger one.
std::optional<std::array<DWORD, 3>> dibBitFieldMasks(std::span<const std::uint8_t> block);

// The bytes after the header's fixed fields: a codec's extra data. Writers count them in biSize
// or not; they start after the fixed fields either way.
std::span<const std::uint8_t> dibExtraData(std::span<const std::uint8_t> block);

} // namespace win
