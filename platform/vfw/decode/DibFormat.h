// Reading the stream format of a video stream: a BITMAPINFOHEADER followed by its colour table,
// its bit-field masks or a codec's extra data. Every number is checked against the block.
#pragma once

#include "platform/win/dib.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vfw::decode {

// Frames wider or taller than this are refused: no real video comes near it, and it keeps every
// buffer the reader allocates within reason.
constexpr LONG maxFrameDimension = 16384;

// The header at the start of `format`, or nothing when the block is too short or the header's
// size or dimensions are impossible.
std::optional<BITMAPINFOHEADER> readHeader(std::span<const std::uint8_t> format);

// The colour table that follows the header (at most 256 entries, cut to what the block holds).
std::vector<RGBQUAD> colorTable(std::span<const std::uint8_t> format);

// The bytes after the header's fixed fields: a codec's extra data.
std::span<const std::uint8_t> extraData(std::span<const std::uint8_t> format);

// The red, green and blue masks of a BI_BITFIELDS format (inside a V4/V5 header or after it).
std::optional<std::array<DWORD, 3>> bitFieldMasks(std::span<const std::uint8_t> format);

// FourCCs of 8-bit grey uncompressed video (Y800 and its aliases).
bool isGreyFourcc(DWORD compression);

// True for the formats the frame reader delivers as 8-bit with the stream's own colour table.
bool isPalettized(const BITMAPINFOHEADER& header);

} // namespace vfw::decode
