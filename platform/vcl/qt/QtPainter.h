// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface on Qt: a painter over a QPainter, and the bridges between the toolkit's
// images and fonts and Qt's, for the Qt widget set and for tests that look at what was drawn.
#pragma once

#include "platform/win/Painter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace vcl::qt {

class QtPainter final : public win::Painter {
public:
    // Draws with `painter`, which must be active and outlive this one.
    explicit QtPainter(QPainter& painter)
        : m_painter(painter) {}

    void fillRect(const win::Rect& area, std::uint32_t argb) override;
    void drawLine(win::Point from, win::Point to, std::uint32_t argb) override;
    void frameRect(const win::Rect& area, std::uint32_t argb, bool dotted) override;
    void drawImage(const win::Rect& destination, const win::ImageView& image,
                   const win::Rect& source) override;
    void drawText(const win::Rect& area, const std::string& text, const win::Font& font,
                  std::uint32_t argb, UINT format) override;

private:
    QPainter& m_painter;
};

inline QRect toQRect(const win::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

QFont toQFont(const win::Font& font);

// A QImage over the pixels of `image`, which must outlive it: drawing into it draws into them.
QImage imageOf(win::Image& image);
// A read-only QImage over the pixels `view` names.
QImage imageOf(const win::ImageView& view);
// A copy of `image` in the nearest of the toolkit's formats.
win::Image imageFrom(const QImage& image);

} // namespace vcl::qt
