// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt widget set's native windows: a QWidget for each control, which shows the control's surface
// and nothing else, and turns Qt's events into the control's window events; a spin edit's holds a
// line edit and the spin buttons.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/WSControls.h"

#include <QWidget>
#include <chrono>
#include <memory>

class QAccessibleInterface;
class QLineEdit;
class QMenuBar;
class QTimer;

namespace vcl {
class TSpinEdit;
}

namespace vcl::qt {

class QtWindow : public QWidget, public WSWindow {
public:
    QtWindow(WindowKind kind, WSWindowEvents& events, TControl& control);
    ~QtWindow() override;

    TControl& control() const { return m_control; }
    WSWindowEvents& events() const { return m_events; }

    void setParent(WSWindow* parent) override;
    void setGeometry(const TRect& bounds) override;
    void setVisible(bool visible) override;
    bool showing() const override { return isVisible(); }
    void setEnabled(bool enabled) override { QWidget::setEnabled(enabled); }
    void invalidate(const TRect& area) override;
    void repaintNow() override { repaint(); }
    void setTransparent(bool transparent) override;
    TPoint toScreen(TPoint window) const override;
    TPoint fromScreen(TPoint screen) const override;
    void setCursor(int cursor) override;
    void setToolTip(const std::string& text) override;
    void setFont(const TFont& font) override;
    void setFocusPolicy(FocusPolicy policy) override;
    void setFocus(FocusReason reason) override;
    bool hasFocus() const override { return QWidget::hasFocus(); }
    void acceptFileDrops(bool accept) override;
    void announceName() override;
    void announceValue() override;
    void setTitle(const std::string& title) override;
    void setIcon(const TIcon& icon) override;
    void activate() override;
    void setMenuBar(const std::vector<WSMenuItem*>& items) override;
    void removeMenuBar() override;
    int menuBarHeight() const override;

    // The widget that stands for the control to the keyboard and to assistive technology: the
    // window, or the line edit of a spin edit.
    QWidget* focusTarget() const;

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
    bool topLevelEvent(QEvent* event);
    void announceNameIfStill();

    WindowKind m_kind;
    WSWindowEvents& m_events;
    TControl& m_control;
    QMenuBar* m_menuBar = nullptr;
    // Set while the toolkit places the window, so that it does not hear of its own move.
    bool m_placing = false;
    // Made at the first change of the name while assistive technology listens.
    QTimer* m_nameStill = nullptr;
    std::chrono::steady_clock::time_point m_nameChangedAt;
};

// A window of `kind` for `control`, which hears of it through `events`.
std::unique_ptr<WSWindow> createWindow(WindowKind kind, WSWindowEvents& events, TControl& control);

// The window of a control and the widget behind it, for the widget set and for tests that need
// real Qt events; the line edit of a spin edit.
QtWindow& windowOf(const TControl& control);
QWidget* widgetOf(const TControl& control);
QLineEdit* lineEditOf(const TSpinEdit& edit);

// Tells the form of the control that owns `focused` (a control's widget or a widget inside it)
// that the focus went there. Focus on anything else (a menu, a dialog, the form itself) is no
// move between the form's controls.
void focusChanged(QWidget* focused);

// The Qt cursor shape of a cursor value.
Qt::CursorShape cursorShape(int cursor);

// The accessible interface of a control's widget (or of the line edit that stands for a spin
// edit), for Qt's accessibility; the widget set installs it.
QAccessibleInterface* accessibleInterface(const QString& className, QObject* object);

} // namespace vcl::qt
