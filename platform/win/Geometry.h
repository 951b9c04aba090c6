// SPDX-License-Identifier: GPL-3.0-or-later
// Points and rectangles as drawing computes them: full-width integers, a rectangle by its top left
// corner and its extent (RECT keeps the 16-bit layout of the records that store it).
#pragma once

#include <algorithm>

namespace win {

struct Point {
    int x = 0;
    int y = 0;

    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(Point, Point) = default;
};

struct Size {
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(Size, Size) = default;
};

// Holds the pixels x .. x + width - 1 and y .. y + height - 1; empty when an extent is not
// positive.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    Rect() = default;
    Rect(int left, int top, int w, int h)
        : x(left)
        , y(top)
        , width(w)
        , height(h) {}
    Rect(Point at, Size size)
        : Rect(at.x, at.y, size.width, size.height) {}

    int left() const { return x; }
    int top() const { return y; }
    // One past the last column and row.
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    Point topLeft() const { return {x, y}; }
    Size size() const { return {width, height}; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    Rect translated(Point by) const { return {x + by.x, y + by.y, width, height}; }
    bool contains(const Rect& r) const {
        return !r.isEmpty() && r.x >= x && r.y >= y && r.right() <= right() &&
               r.bottom() <= bottom();
    }
    bool intersects(const Rect& r) const { return !(*this & r).isEmpty(); }

    // The common part; empty (at 0, 0) when there is none.
    friend Rect operator&(const Rect& a, const Rect& b) {
        const int left = std::max(a.x, b.x);
        const int top = std::max(a.y, b.y);
        const int right = std::min(a.right(), b.right());
        const int bottom = std::min(a.bottom(), b.bottom());
        if (a.isEmpty() || b.isEmpty() || right <= left || bottom <= top)
            return {};
        return {left, top, right - left, bottom - top};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace win
