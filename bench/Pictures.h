// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing pictures: ours (a packed DIB) with FFmpeg's (packed top-down bgr24 rows).
#pragma once

#include "platform/win/dib.h"

#include <cstdint>
#include <vector>

namespace bench {

// The pixels of a packed 24-bit DIB as top-down bgr24 rows without padding; empty for any
// other depth or a compressed DIB.
std::vector<std::uint8_t> dibToBgr24(const BITMAPINFOHEADER& dib);

// Peak signal-to-noise ratio in dB of two pictures of the same size; infinity when they are
// identical, 0 when their sizes differ.
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace bench
