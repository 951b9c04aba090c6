// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/DibHeader.h"

#include <algorithm>
#include <cstring>

namespace win {

// Reads the parts of a DIB's info block without trusting its numbers. The other functions all
// start from readDibHeader, which copies the header out, so that alignment does not matter, and
// brings biSize within the block; they rely on that for their own offsets.
std::optional<BITMAPINFOHEADER> readDibHeader(std::span<const std::uint8_t> block) {
    BITMAPINFOHEADER h{};
    if (block.size() < sizeof h)
        return std::nullopt;
    std::memcpy(&h, block.data(), sizeof h);
    if (h.biSize < sizeof h || h.biSize > block.size())
        h.biSize = sizeof h;
    // Widened before the sign is changed, since the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t height = h.biHeight;
    if (!dibSizeAllowed(h.biWidth, height < 0 ? -height : height))
        return std::nullopt;
    return h;
}

std::span<const RGBQUAD> dibColorTable(std::span<const std::uint8_t> block) {
    const auto h = readDibHeader(block);
    if (!h || h->biCompression == BI_BITFIELDS)
        return {};
    // Cannot wrap, as biSize is at most the block's size: 100 bytes with a 40-byte header leave
    // room for 15 entries.
    const std::size_t available = (block.size() - h->biSize) / sizeof(RGBQUAD);
    const std::size_t count = std::min({dibColorCount(*h), std::size_t{256}, available});
    return {reinterpret_cast<const RGBQUAD*>(block.data() + h->biSize), count};
}

std::optional<std::array<DWORD, 3>> dibBitFieldMasks(std::span<const std::uint8_t> block) {
    const auto h = readDibHeader(block);
    if (!h || h->biCompression != BI_BITFIELDS)
        return std::nullopt;
    const std::size_t at = sizeof(BITMAPINFOHEADER);
    if (block.size() < at + 12)
        return std::nullopt;
    std::array<DWORD, 3> masks{};
    std::memcpy(masks.data(), block.data() + at, 12);
    return masks;
}

std::span<const std::uint8_t> dibExtraData(std::span<const std::uint8_t> block) {
    if (!readDibHeader(block))
        return {};
    return block.subspan(sizeof(BITMAPINFOHEADER));
}

} // namespace win
