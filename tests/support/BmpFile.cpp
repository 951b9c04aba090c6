// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/BmpFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

// Loads the whole file into memory, then copies the two headers out and holds them against the
// byte count before any row is read. Each failed check leaves through the fail lambda, which
// stores the reason and returns the result with whatever was filled in so far, so callers look at
// the error first. A file that cannot be opened gives no bytes and fails the first check.
BmpFile readBmp(const std::string& path) {
    BmpFile bmp;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto fail = [&](const std::string& why) {
        bmp.error = why;
        return bmp;
    };
    if (bytes.size() < sizeof bmp.file + sizeof bmp.info)
        return fail("shorter than its headers");
    std::memcpy(&bmp.file, bytes.data(), sizeof bmp.file);
    std::memcpy(&bmp.info, bytes.data() + sizeof bmp.file, sizeof bmp.info);
    const BITMAPINFOHEADER& h = bmp.info;
    if (bmp.file.bfType != 0x4D42)
        return fail("no 'BM'");
    if (bmp.file.bfSize != bytes.size())
        return fail("bfSize " + std::to_string(bmp.file.bfSize) + " for a file of " +
                    std::to_string(bytes.size()) + " bytes");
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return fail("not a plain BITMAPINFOHEADER");
    if (h.biBitCount != 8 && h.biBitCount != 24)
        return fail("depth " + std::to_string(h.biBitCount));
    // A 24-bit file may carry a table too, so its count also moves the start of the pixels. With
    // no table they start at 14 + 40 = 54, with 256 entries at 54 + 1024 = 1078.
    const std::size_t colours = h.biBitCount == 8 ? win::dibColorCount(h) : h.biClrUsed;
    const std::size_t tableEnd = sizeof bmp.file + h.biSize + colours * sizeof(RGBQUAD);
    if (bmp.file.bfOffBits != tableEnd)
        return fail("bfOffBits does not follow the colour table");
    const std::size_t rowBytes = win::dibRowBytes(h.biWidth, h.biBitCount);
    const auto height = static_cast<std::size_t>(bmp.height());
    if (h.biSizeImage != rowBytes * height || bytes.size() != tableEnd + rowBytes * height)
        return fail("the rows do not fill the file");
    bmp.colours.resize(colours);
    if (colours > 0)
        std::memcpy(bmp.colours.data(), bytes.data() + sizeof bmp.file + h.biSize,
                    colours * sizeof(RGBQUAD));

    const auto width = static_cast<std::size_t>(h.biWidth);
    for (std::size_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with three rows, y = 0 reads
        // stored row 2. A negative height is stored top-down already.
        const std::size_t stored = h.biHeight < 0 ? y : height - 1 - y;
        const std::uint8_t* row = bytes.data() + tableEnd + stored * rowBytes;
        for (std::size_t x = 0; x < width; ++x) {
            if (h.biBitCount == 24) {
                bmp.bgr.insert(bmp.bgr.end(), row + 3 * x, row + 3 * x + 3);
                continue;
            }
            // Checked before the lookup below; the pixels read up to here stay in the result.
            if (row[x] >= colours)
                return fail("an index past the colour table");
            bmp.indices.push_back(row[x]);
            const RGBQUAD& c = bmp.colours[row[x]];
            bmp.bgr.insert(bmp.bgr.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed});
        }
    }
    return bmp;
}

} // namespace testsupport
