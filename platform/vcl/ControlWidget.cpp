/*
 * Joins a control to its Qt widget: input goes from the widget to the control, and pixels come
 * back through the control's surface image. Drawing through the device context changes only that
 * image and reports the changed area with surfaceDrawn; paintEvent copies the exposed part to the
 * screen, first running a paint cycle that is still pending. The device context takes client
 * coordinates while the surface covers the whole window, so its drawing is shifted by clientOffset
 * and clipped.
 */
#include "platform/vcl/ControlWidget.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetSet.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace vcl::detail {

ControlWidget::ControlWidget(TControl& control)
    : m_control(control) {
    // Qt does not clear the exposed area beforehand, so paintEvent has to fill it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
}

bool ControlWidget::event(QEvent* event) {
    // No exception may cross Qt's event delivery: an escaping one goes to the error box.
    bool handled = false;
    guarded([&] {
        // The control goes first. The handlers below run from QWidget::event, so an event that
        // widgetEvent handles never reaches them. An exception in either call leaves the result
        // false.
        handled = m_control.widgetEvent(event);
        if (!handled)
            handled = QWidget::event(event);
    });
    return handled;
}

void ControlWidget::paintEvent(QPaintEvent* event) {
    if (m_control.m_needsPaint)
        m_control.runPaintCycle();
    QPainter painter(this);
    const QRect r = event->rect();
    // Widget and surface share their coordinates, so one rectangle is both target and source and
    // nothing is scaled.
    painter.drawImage(r, m_control.m_surface, r);
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
    m_control.mousePressed(event);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_control.mouseReleased(event);
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
    m_control.mouseMoved(event);
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    m_control.mouseDoubleClicked(event);
}

void ControlWidget::enterEvent(QEnterEvent*) {
    m_control.m_mouseInside = true;
}

void ControlWidget::leaveEvent(QEvent*) {
    m_control.m_mouseInside = false;
}

// Tab and Shift+Tab, and Qt moving the focus off a control being disabled, reach the window's
// widget: the form picks the next control by its controls' tab orders, not by Qt's focus chain.
bool ControlWidget::focusNextPrevChild(bool next) {
    auto* form = dynamic_cast<TForm*>(&m_control);
    // A form placed inside another window leaves the choice to Qt.
    if (!form || !isWindow())
        return QWidget::focusNextPrevChild(next);
    bool moved = false;
    guarded([&] { moved = form->SelectNext(form->ActiveControl(), next, true); });
    return moved;
}

// With a client offset of (4, 23), a 10 by 10 rectangle at (0, 0) lands at (4, 23) in the surface.
// The intersections keep drawing off the frame and inside the image.
QRect SurfaceDeviceContext::changedArea(const QRect& dirty) const {
    const QPoint origin = m_control.clientOffset();
    const QRect client(origin, QSize(m_control.ClientWidth(), m_control.ClientHeight()));
    return dirty.translated(origin) & client & m_control.m_surface.rect();
}

void SurfaceDeviceContext::paint(const QRect& dirty, const std::function<void(QPainter&)>& draw) {
    QImage& surface = m_control.m_surface;
    const QRect target = changedArea(dirty);
    if (surface.isNull() || target.isEmpty())
        return;
    {
        // The painter must end before surfaceDrawn is told of the change. The clip precedes the
        // translation because target is already in surface coordinates.
        QPainter painter(&surface);
        painter.setClipRect(target);
        painter.translate(m_control.clientOffset());
        draw(painter);
    }
    m_control.surfaceDrawn(target);
}

bool SurfaceDeviceContext::writePixels(const QRect& dirty, const PixelWriter& write) {
    QImage& surface = m_control.m_surface;
    const QRect target = changedArea(dirty);
    if (surface.isNull() || target.isEmpty())
        return true;
    // The writer gets the bare image with no clip set, so target alone tells it where it may
    // write.
    write(surface, target, m_control.clientOffset());
    m_control.surfaceDrawn(target);
    return true;
}

// Goes the opposite way to changedArea, from surface to client coordinates: a 100 by 80 surface
// with offset (4, 23) starts at (-4, -23), so a 92 by 53 client area lies wholly inside it.
QRect SurfaceDeviceContext::clipBox() const {
    return QRect(0, 0, m_control.ClientWidth(), m_control.ClientHeight()) &
           m_control.m_surface.rect().translated(-m_control.clientOffset());
}

// A control's surface reports the capabilities of the primary screen.
int SurfaceDeviceContext::deviceCaps(int index) const {
    const win::Desktop::Screen screen = widgetSet().screen();
    switch (index) {
    case HORZRES:
        return screen.width;
    case VERTRES:
        return screen.height;
    case HORZSIZE:
        return screen.widthMillimetres;
    case VERTSIZE:
        return screen.heightMillimetres;
    case BITSPIXEL:
        return screen.bitsPerPixel;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        // Blits, stretching and DIB transfers; no palette (true colour).
        return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000;
    case SIZEPALETTE:
        return 0;
    // Fixed, whatever pixel and millimetre sizes the screen reports.
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

Qt::CursorShape cursorShape(TCursor cursor) {
    switch (cursor) {
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void focusChanged(QWidget* focused) {
    ControlWidget* owner = nullptr;
    for (QWidget* w = focused; w && !owner; w = w->parentWidget()) {
        owner = dynamic_cast<ControlWidget*>(w);
        // The owner is tested first because a form's own widget is a window too. Any other window
        // ends the walk, so focus in a dialog is not credited to the control it is parented to.
        if (!owner && w->isWindow())
            return;
    }
    auto* control = owner ? dynamic_cast<TWinControl*>(&owner->control()) : nullptr;
    if (!control)
        return;
    TWinControl* top = control;
    while (top->Parent())
        top = top->Parent();
    if (auto* form = dynamic_cast<TForm*>(top); form && form != control)
        form->focusMovedTo(control);
}

TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

} // namespace vcl::detail
