// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/ScreenProbes.h"

namespace e2e {

// Reduces a screenshot to values a test can compare: runs of equal colour down a column, or
// whether a colour occurs in an area. Alpha is masked off, so pixels match plain 0xRRGGBB
// constants.
std::ostream& operator<<(std::ostream& out, const Band& band) {
    return out << std::hex << band.colour << std::dec << " x" << band.length;
}

std::vector<Band> columnBands(const QImage& image, int x, int top) {
    std::vector<Band> bands;
    for (int y = top; y < image.height(); ++y) {
        const QRgb colour = image.pixel(x, y) & 0xFFFFFF;
        if (bands.empty() || bands.back().colour != colour)
            bands.push_back({colour, 1});
        else
            ++bands.back().length;
    }
    return bands;
}

bool containsColour(const QImage& image, const QRect& area, QRgb colour) {
    // QRect's bottom() and right() are inclusive: an area 16 high from row 304 covers rows 304 to
    // 319.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == colour)
                return true;
    return false;
}

} // namespace e2e
