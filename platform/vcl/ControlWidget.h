// The QWidget of a control, and the device context over its surface. Internal to the library.
//
// The widget forwards its Qt events to its control; it never paints anything but the control's
// surface. The device context draws into the surface in client coordinates and asks the widget
// to show what changed.
#pragma once

#include "platform/vcl/Controls.h"

#include <QWidget>
#include <chrono>

class QAccessibleInterface;
class QTimer;

namespace vcl::detail {

class ControlWidget final : public QWidget {
public:
    explicit ControlWidget(TControl& control);

    TControl& control() const { return m_control; }

    // Tells assistive technology that the control's name changed once it has stayed the same for
    // half a second; nothing while none listens.
    void announceNameWhenStill();
    // Tells assistive technology that the control's value changed.
    void announceValue();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void announceNameIfStill();

    TControl& m_control;
    // Made at the first change of the name while assistive technology listens.
    QTimer* m_nameStill = nullptr;
    std::chrono::steady_clock::time_point m_nameChangedAt;
};

class SurfaceDeviceContext final : public win::DeviceContext {
public:
    explicit SurfaceDeviceContext(TControl& control)
        : m_control(control) {}

    void paint(const QRect& dirty, const std::function<void(QPainter&)>& draw) override;
    bool writePixels(const QRect& dirty, const PixelWriter& write) override;
    int deviceCaps(int index) const override;
    QRect clipBox() const override;
    HWND window() const override { return m_control.windowHandle(); }

private:
    // The part of the surface that drawing `dirty` (client coordinates) may change.
    QRect changedArea(const QRect& dirty) const;

    TControl& m_control;
};

// Tells the form of the control that owns `focused` (a control's widget or a widget inside it)
// that the focus went there. Focus on anything else (a menu, a dialog, the form itself) is no
// move between the form's controls.
void focusChanged(QWidget* focused);

// The accessible interface of a control's widget (or of the widget that stands for a control,
// such as a spin edit's line edit), for Qt's accessibility: installed by the Qt widget set.
QAccessibleInterface* accessibleInterface(const QString& className, QObject* object);

// The shift state of a Qt event's modifiers and buttons.
TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The Qt cursor shape of a cursor value.
Qt::CursorShape cursorShape(TCursor cursor);

} // namespace vcl::detail
