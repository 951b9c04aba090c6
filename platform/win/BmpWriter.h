// SPDX-License-Identifier: GPL-3.0-or-later
// Windows bitmap (BMP) files: a BITMAPFILEHEADER, the DIB's header and colour table, its rows.
#pragma once

#include "platform/win/DibLayout.h"

#include <cstdint>
#include <functional>
#include <span>

namespace win {

// Takes the next bytes of the file; false when they could not be written.
using BmpSink = std::function<bool(std::span<const std::uint8_t> bytes)>;
// Writes `count` rows of the picture, in the order they are stored, from stored row `first` on,
// `layout.rowBytes()` apart at `rows`.
using BmpRows = std::function<void(int first, int count, std::uint8_t* rows)>;

// Writes the BMP file of a picture laid out as `layout` (bottom-up), its colour table `table`
// and its rows from `rows` to `sink`: the headers, then the rows a few hundred kilobytes at a time
// rather than as one copy of the file. False as soon as the sink fails.
bool writeBmp(const DibLayout& layout, std::span<const RGBQUAD> table, const BmpRows& rows,
              const BmpSink& sink);
// The same for a picture whose rows are in memory as the file stores them (`layout.imageBytes()`
// bytes at `rows`): they go to the sink as they are, without a copy.
bool writeBmp(const DibLayout& layout, std::span<const RGBQUAD> table,
              std::span<const std::uint8_t> rows, const BmpSink& sink);

} // namespace win
