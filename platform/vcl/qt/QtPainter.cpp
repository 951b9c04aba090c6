// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/QtPainter.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPen>
#include <cstring>

namespace vcl::qt {

namespace {

// Rgb32 shares the final return with any value not listed, so the alpha byte is ignored for both.
QImage::Format qtFormat(win::ImageFormat format) {
    switch (format) {
    case win::ImageFormat::Argb32:
        return QImage::Format_ARGB32;
    case win::ImageFormat::Argb32Premultiplied:
        return QImage::Format_ARGB32_Premultiplied;
    case win::ImageFormat::Rgb32:
        break;
    }
    return QImage::Format_RGB32;
}

// Turns DT_ bits into Qt's flags for both drawing and measuring, so the two lay text out alike.
// Centre wins over right and bottom, and neither bit means left or top. The prefix bit is
// inverted: without DT_NOPREFIX an ampersand marks a mnemonic. DT_CENTER with DT_SINGLELINE gives
// AlignHCenter, AlignTop, TextSingleLine and TextShowMnemonic.
int textFlags(UINT format) {
    int flags = format & DT_CENTER  ? Qt::AlignHCenter
                : format & DT_RIGHT ? Qt::AlignRight
                                    : Qt::AlignLeft;
    flags |= format & DT_VCENTER  ? Qt::AlignVCenter
             : format & DT_BOTTOM ? Qt::AlignBottom
                                  : Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

} // namespace

void QtPainter::fillRect(const win::Rect& area, std::uint32_t argb) {
    // fromRgba() keeps the alpha byte, which fromRgb() would replace with full opacity.
    m_painter.fillRect(toQRect(area), QColor::fromRgba(argb));
}

void QtPainter::drawLine(win::Point from, win::Point to, std::uint32_t argb) {
    m_painter.setPen(QColor::fromRgba(argb));
    m_painter.drawLine(from.x, from.y, to.x, to.y);
}

void QtPainter::frameRect(const win::Rect& area, std::uint32_t argb, bool dotted) {
    // An empty area would otherwise reach drawRect() with a width or height of -1.
    if (area.isEmpty())
        return;
    if (dotted) {
        // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling. The pattern is one pixel
        // on, one off.
        QPen pen(QColor::fromRgba(argb), 0);
        pen.setDashPattern({1, 1});
        m_painter.setPen(pen);
    } else {
        m_painter.setPen(QColor::fromRgba(argb));
    }
    // drawRect() also fills with the current brush, so it is cleared to leave the inside
    // untouched.
    m_painter.setBrush(Qt::NoBrush);
    // A one-pixel pen outlines a QRect one pixel beyond its right and bottom edges.
    m_painter.drawRect(area.x, area.y, area.width - 1, area.height - 1);
}

void QtPainter::drawImage(const win::Rect& destination, const win::ImageView& image,
                          const win::Rect& source) {
    if (image.isNull())
        return;
    const QImage picture = imageOf(image);
    // Stretched pictures take the nearest pixel and keep hard edges. At equal sizes the picture is
    // drawn at a point, with no scaling at all.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (destination.size() == source.size())
        m_painter.drawImage(QPoint(destination.x, destination.y), picture, toQRect(source));
    else
        m_painter.drawImage(toQRect(destination), picture, toQRect(source));
}

void QtPainter::drawText(const win::Rect& area, const std::string& text, const win::Font& font,
                         std::uint32_t argb, UINT format) {
    m_painter.setFont(toQFont(font));
    m_painter.setPen(QColor::fromRgba(argb));
    m_painter.drawText(toQRect(area), textFlags(format), QString::fromStdString(text));
}

QFont toQFont(const win::Font& font) {
    // Starts from the desktop's font, which supplies the family when no face is named.
    QFont result = QFontDatabase::systemFont(font.fixedPitch ? QFontDatabase::FixedFont
                                                             : QFontDatabase::GeneralFont);
    if (!font.face.empty())
        result.setFamily(QString::fromStdString(font.face));
    // Qt refuses a pixel size of 0 or less, so 1 is the smallest.
    result.setPixelSize(std::max(1, font.pixelHeight));
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    // A named face has replaced the system's fixed font by now; this asks for fixed pitch again in
    // case Qt has to substitute another font for it.
    if (font.fixedPitch)
        result.setFixedPitch(true);
    return result;
}

QImage imageOf(win::Image& image) {
    if (image.isNull())
        return {};
    return QImage(image.scanLine(0), image.width(), image.height(), image.stride(),
                  qtFormat(image.format()));
}

QImage imageOf(const win::ImageView& view) {
    if (view.isNull())
        return {};
    return QImage(view.bits, view.width, view.height, view.stride, qtFormat(view.format));
}

win::Image imageFrom(const QImage& image) {
    if (image.isNull())
        return {};
    // An image without alpha becomes Rgb32, premultiplied alpha is kept as it is, and any other
    // format with alpha becomes Argb32.
    win::ImageFormat format = win::ImageFormat::Rgb32;
    QImage::Format qt = QImage::Format_RGB32;
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        format = win::ImageFormat::Argb32Premultiplied;
        qt = QImage::Format_ARGB32_Premultiplied;
    } else if (image.hasAlphaChannel()) {
        format = win::ImageFormat::Argb32;
        qt = QImage::Format_ARGB32;
    }
    const QImage converted = image.convertToFormat(qt);
    win::Image result(converted.width(), converted.height(), format);
    // Copied row by row, as the two images may pad their rows differently. The three formats take
    // 4 bytes a pixel, so a row of 100 pixels is 400 bytes.
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(result.scanLine(y), converted.constScanLine(y),
                    static_cast<std::size_t>(converted.width()) * 4);
    return result;
}

} // namespace vcl::qt

namespace win {

void paintImage(Image& image, const Rect& clip, Point origin,
                const std::function<void(Painter&)>& draw) {
    QImage target = vcl::qt::imageOf(image);
    if (target.isNull())
        return;
    QPainter painter(&target);
    // Set before the translation, so the clip counts in the image's own pixels while `draw` counts
    // from `origin`. With an origin of (20, 10), a point drawn at (0, 0) lands on pixel (20, 10),
    // and a clip starting at 0 still starts at the image's edge.
    painter.setClipRect(vcl::qt::toQRect(clip));
    painter.translate(origin.x, origin.y);
    vcl::qt::QtPainter surface(painter);
    draw(surface);
}

Size textExtent(const std::string& text, const Font& font, UINT format, int width) {
    const QFontMetrics metrics(vcl::qt::toQFont(font));
    const QString string = QString::fromStdString(text);
    // Only wrapped text depends on `width`; the height of 10000 is just room to wrap into. Other
    // text is measured without it, and the alignment bits are taken out since they place text and
    // do not change its size.
    const QSize size =
        format & DT_WORDBREAK
            ? metrics.boundingRect(QRect(0, 0, width, 10000), vcl::qt::textFlags(format), string)
                  .size()
            : metrics.size(vcl::qt::textFlags(format) &
                               ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask),
                           string);
    return {size.width(), size.height()};
}

Size textLine(const std::string& text, const Font& font) {
    const QFontMetrics metrics(vcl::qt::toQFont(font));
    // The width is the advance, where a following text would start, and an ampersand counts as a
    // character. The height is the font's, even for an empty text.
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

} // namespace win
