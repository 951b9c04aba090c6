// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/DibView.h"

#include <cstring>

namespace win {

namespace {

// BITMAPV5HEADER, the largest header there is.
constexpr DWORD largestHeader = 124;
// The masks stand inside headers from BITMAPV2INFOHEADER on, after a smaller one.
constexpr DWORD headerWithMasks = 52;

bool readable(WORD bitCount, DWORD compression) {
    if (compression == BI_RGB)
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
               bitCount == 24 || bitCount == 32;
    return compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32);
}

} // namespace

std::optional<DibView> parseDib(const BITMAPINFOHEADER& h, const void* bits) {
    const std::int64_t height = h.biHeight;
    const std::int64_t rows = height < 0 ? -height : height;
    if (h.biSize < sizeof h || h.biSize > largestHeader ||
        !readable(h.biBitCount, h.biCompression) || !dibSizeAllowed(h.biWidth, rows) ||
        h.biClrUsed > 256)
        return std::nullopt;
    const auto* start = reinterpret_cast<const std::uint8_t*>(&h);
    DibView view;
    view.width = h.biWidth;
    view.height = static_cast<LONG>(rows);
    view.bitCount = h.biBitCount;
    view.topDown = height < 0;
    view.stride = dibRowBytes(h.biWidth, h.biBitCount);
    const std::uint8_t* table = start + h.biSize;
    std::size_t tableBytes = 0;
    if (h.biCompression == BI_BITFIELDS) {
        // After the fields of BITMAPINFOHEADER: where they follow a 40-byte header, and where
        // they stand in a larger one.
        std::memcpy(view.masks.data(), start + sizeof h, sizeof view.masks);
        tableBytes = h.biSize < headerWithMasks ? sizeof view.masks : h.biClrUsed * sizeof(RGBQUAD);
    } else {
        const std::size_t entries = dibColorCount(h);
        tableBytes = entries * sizeof(RGBQUAD);
        if (h.biBitCount <= 8)
            view.colors = {reinterpret_cast<const RGBQUAD*>(table), entries};
        else if (h.biBitCount != 24)
            view.masks = defaultMasks(h.biBitCount);
    }
    view.bits = bits ? static_cast<const std::uint8_t*>(bits) : table + tableBytes;
    return view;
}

} // namespace win
