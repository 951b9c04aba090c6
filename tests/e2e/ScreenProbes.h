// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a screenshot the way the tests judge it: the program's colours, the bands of equal
// colour down a column, and whether a colour shows anywhere in an area.
#pragma once

#include <QImage>
#include <QRect>
#include <ostream>
#include <vector>

namespace e2e {

constexpr QRgb clGray = 0x808080;
constexpr QRgb clBlack = 0x000000;
constexpr QRgb clLime = 0x00FF00;

struct Band {
    QRgb colour;
    int length;
    bool operator==(const Band&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Band& band);

// The column `x` of `image` from row `top` down, as bands of equal colour.
std::vector<Band> columnBands(const QImage& image, int x, int top);

bool containsColour(const QImage& image, const QRect& area, QRgb colour);

} // namespace e2e
