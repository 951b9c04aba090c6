// SPDX-License-Identifier: GPL-3.0-or-later
// The size a frame bitmap is printed at, in printer device pixels: pure arithmetic, in 32 bits so
// that a printer of high resolution does not wrap it.
#pragma once

#include <cmath>
#include <cstdint>

enum class PrintScaling {
    // Scaled until the width fills the page width (frames wider than tall) or the height fills the
    // page height (all others), keeping the aspect ratio; scaled sides round to nearest, halves to
    // even.
    ToFit,
    // The share of the page width that the frame takes of the screen width, on both axes; scaled
    // sides truncate toward zero.
    AsSeen,
};

struct PrintSize {
    std::int32_t W = 0;
    std::int32_t H = 0;
    bool operator==(const PrintSize&) const = default;
};

// The printed size of a bw x bh frame on a page of PW x PH pixels, SW the screen width in pixels.
// To fit needs a frame that is not 0 x 0.
inline PrintSize ScaledFrameSize(PrintScaling Mode, std::int32_t bw, std::int32_t bh,
                                 std::int32_t PW, std::int32_t PH, std::int32_t SW) {
    PrintSize Size;
    if (Mode == PrintScaling::ToFit) {
        // std::nearbyint rounds halves to even in the default rounding mode.
        if (bh < bw) {
            const double r = static_cast<double>(PW) / bw;
            Size.W = PW;
            Size.H = static_cast<std::int32_t>(std::nearbyint(bh * r));
        } else {
            const double r = static_cast<double>(PH) / bh;
            Size.H = PH;
            Size.W = static_cast<std::int32_t>(std::nearbyint(bw * r));
        }
    } else {
        const double r = static_cast<double>(PW) / SW;
        Size.W = static_cast<std::int32_t>(std::trunc(bw * r));
        Size.H = static_cast<std::int32_t>(std::trunc(bh * r));
    }
    return Size;
}

// The offset that centres `Extent` on a page side of `Page` pixels, truncated toward zero.
inline std::int32_t PageCenterOffset(std::int32_t Page, std::int32_t Extent) {
    return (Page - Extent) / 2;
}
