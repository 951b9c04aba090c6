// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/StreamFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vfw {

// Hands a format out by size first and data second, and derives a frame rectangle from its bitmap
// header. *size comes in as the buffer's capacity and leaves as the full size, even after a
// partial copy.
HRESULT copyFormatOut(std::span<const std::uint8_t> format, void* out, LONG* size) {
    if (size == nullptr)
        return AVIERR_BADPARAM;
    const LONG needed =
        static_cast<LONG>(std::min<std::size_t>(format.size(), std::numeric_limits<LONG>::max()));
    if (out == nullptr || *size <= 0) {
        *size = needed;
        return AVIERR_OK;
    }
    if (needed > 0)
        std::memcpy(out, format.data(), static_cast<std::size_t>(std::min(*size, needed)));
    // Compared before *size is overwritten, since the capacity is lost after that.
    const bool fits = *size >= needed;
    *size = needed;
    return fits ? AVIERR_OK : AVIERR_BUFFERTOOSMALL;
}

RECT frameOfFormat(std::span<const std::uint8_t> format) {
    if (format.size() < sizeof(BITMAPINFOHEADER))
        return RECT{};
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, format.data(), sizeof bi);
    const auto clamp = [](std::int64_t v) {
        return static_cast<INT16>(std::clamp<std::int64_t>(v, 0, 32767));
    };
    // A negative height is widened to 64 bits before negation, as the lowest 32-bit value has no
    // positive counterpart: -480 gives 480, and 40000 is held to 32767.
    return RECT{0, 0, clamp(bi.biWidth),
                clamp(bi.biHeight < 0 ? -std::int64_t{bi.biHeight} : bi.biHeight)};
}

} // namespace vfw
