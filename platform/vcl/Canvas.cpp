/*
 * Draws shapes and text through the attached device context, handing its paint method the affected
 * rectangle and a callback that does the drawing. Colours and widths come from the canvas's pen,
 * brush and font, and a clear brush leaves the background alone. LineTo starts from the pen
 * position that MoveTo, TextOut or an earlier LineTo left behind.
 */
#include "platform/vcl/Graphics.h"

#include <QFontMetrics>

namespace vcl {

namespace {
QRect toQRect(const TRect& r) {
    return {r.Left, r.Top, r.width(), r.height()};
}
} // namespace

void TCanvas::FillRect(const TRect& rect) {
    if (!m_dc || m_brush.Style() == TBrushStyle::bsClear)
        return;
    const QColor color = toQColor(m_brush.Color());
    m_dc->paint(toQRect(rect), [&](QPainter& p) { p.fillRect(toQRect(rect), color); });
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (!m_dc)
        return;
    const QRect r(left, top, right - left, bottom - top);
    m_dc->paint(r, [&](QPainter& p) {
        if (m_brush.Style() != TBrushStyle::bsClear)
            p.fillRect(r, toQColor(m_brush.Color()));
        p.setPen(QPen(toQColor(m_pen.Color()), m_pen.Width()));
        p.setBrush(Qt::NoBrush);
        // Qt's outline with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so a 10 by 5 shape is outlined as 9 by 4 to stay inside.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    });
}

void TCanvas::MoveTo(int x, int y) {
    m_penPos = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    if (m_dc) {
        const QRect bounds =
            QRect(QPoint(m_penPos.X, m_penPos.Y), QPoint(x, y))
                .normalized()
                .adjusted(-m_pen.Width(), -m_pen.Width(), m_pen.Width(), m_pen.Width());
        m_dc->paint(bounds, [&](QPainter& p) {
            p.setPen(QPen(toQColor(m_pen.Color()), m_pen.Width()));
            p.drawLine(m_penPos.X, m_penPos.Y, x, y);
        });
    }
    // Moved only after painting, since the callback reads the old position as the line's start; it
    // moves even without a device.
    m_penPos = {x, y};
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    if (!m_dc)
        return;
    const QFont font = m_font.toQFont();
    const QFontMetrics metrics(font);
    const QString s = QString::fromStdString(text);
    const QRect r(x, y, metrics.horizontalAdvance(s), metrics.height());
    m_dc->paint(r, [&](QPainter& p) {
        if (m_brush.Style() != TBrushStyle::bsClear)
            p.fillRect(r, toQColor(m_brush.Color()));
        p.setFont(font);
        p.setPen(toQColor(m_font.Color()));
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, s);
    });
    // Text 30 pixels wide drawn at (10, 5) leaves the pen at (40, 5).
    m_penPos = {x + r.width(), y};
}

int TCanvas::TextWidth(const std::string& text) const {
    return QFontMetrics(m_font.toQFont()).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight(const std::string&) const {
    return QFontMetrics(m_font.toQFont()).height();
}

} // namespace vcl
