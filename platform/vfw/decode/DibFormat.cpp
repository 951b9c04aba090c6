// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/DibFormat.h"

namespace vfw::decode {

// Classifies formats by header fields alone, without looking at a colour table.
bool isGreyFourcc(DWORD compression) {
    return compression == mmioFOURCC('Y', '8', '0', '0') ||
           compression == mmioFOURCC('Y', '8', ' ', ' ') ||
           compression == mmioFOURCC('G', 'R', 'E', 'Y');
}

bool isPalettized(const BITMAPINFOHEADER& h) {
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4)
        return true;
    // A grey FourCC at 8 bits gives false, as its compression is not BI_RGB.
    return h.biCompression == BI_RGB && h.biBitCount >= 1 && h.biBitCount <= 8;
}

} // namespace vfw::decode
