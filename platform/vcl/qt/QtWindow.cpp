// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/QtWindow.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/qt/QtFileDrops.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtMenuItem.h"
#include "platform/vcl/qt/QtPainter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTimer>

namespace vcl::qt {

namespace {

// Backs the class library's controls with Qt widgets. Qt's events arrive at QtWindow, are turned
// into plain input values and go to the control's WSWindowEvents; painting runs the other way,
// copying the control's surface to the widget. A top-level window may also carry a menu bar, whose
// height is left out of the sizes exchanged with the form. A spin edit is a QtWindow holding a
// line edit and a pair of arrow buttons, which report to the same events object. The functions at
// the end lead from a control back to its widget and tell the form where the focus went.
TMouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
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

// A move has no button of its own: Qt gives NoButton, which buttonOf turns into mbLeft, so only
// the shift state tells whether a button is held. On a release Qt has already dropped the button
// from buttons(), so letting go of the left one gives mbLeft without ssLeft.
MouseInput mouseInput(const QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    const QPoint screen = event.globalPosition().toPoint();
    return {buttonOf(event.button()),
            shiftState(event.modifiers(), event.buttons()),
            {at.x(), at.y()},
            {screen.x(), screen.y()}};
}

KeyCode keyCodeOf(int key) {
    switch (key) {
    case Qt::Key_Space:
        return KeyCode::Space;
    case Qt::Key_Escape:
        return KeyCode::Escape;
    case Qt::Key_Up:
        return KeyCode::Up;
    case Qt::Key_Down:
        return KeyCode::Down;
    default:
        return KeyCode::Other;
    }
}

KeyInput keyInput(const QKeyEvent& event) {
    return {keyCodeOf(event.key()), event.type() == QEvent::KeyPress,
            event.modifiers() != Qt::NoModifier, event.isAutoRepeat()};
}

QRect toQRect(const TRect& r) {
    return {r.Left, r.Top, r.width(), r.height()};
}

} // namespace

QtWindow::QtWindow(WindowKind kind, WSWindowEvents& events, TControl& control)
    : m_kind(kind)
    , m_events(events)
    , m_control(control) {
    if (kind == WindowKind::TopLevel)
        setWindowFlag(Qt::Window);
    // paintEvent fills the whole exposed area from the surface, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends moves only while a button is down.
    setMouseTracking(true);
    // A child that was never explicitly hidden would appear along with its parent; this one waits
    // for setVisible.
    hide();
}

QtWindow::~QtWindow() = default;

void QtWindow::setParent(WSWindow* parent) {
    // Qt hides a widget that changes parent and drops its window flag, so a TopLevel window given
    // a parent becomes an embedded child and must be shown again. The cast is unchecked: the
    // parent must be a QtWindow.
    QWidget::setParent(parent ? static_cast<QtWindow*>(parent) : nullptr);
}

void QtWindow::setGeometry(const TRect& bounds) {
    if (m_kind != WindowKind::TopLevel) {
        QWidget::setGeometry(toQRect(bounds));
        return;
    }
    // The bounds are the client area, and the menu bar is added on top of it: 640 by 480 with a
    // bar of 22 makes a window 502 high. The Resize case in topLevelEvent takes the 22 off again.
    const int bar = menuBarHeight();
    // While this is set, topLevelEvent keeps quiet, so that the form does not hear its own placing
    // as a move or resize by the user.
    m_placing = true;
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, bounds.width(), bar);
    resize(bounds.width(), bounds.height() + bar);
    move(bounds.Left, bounds.Top);
    m_placing = false;
}

void QtWindow::setVisible(bool visible) {
    QWidget::setVisible(visible);
}

void QtWindow::invalidate(const TRect& area) {
    update(toQRect(area));
}

void QtWindow::setTransparent(bool transparent) {
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    setAttribute(Qt::WA_NoSystemBackground, !transparent);
}

TPoint QtWindow::toScreen(TPoint window) const {
    const QPoint p = mapToGlobal(QPoint(window.X, window.Y));
    return {p.x(), p.y()};
}

TPoint QtWindow::fromScreen(TPoint screen) const {
    const QPoint p = mapFromGlobal(QPoint(screen.X, screen.Y));
    return {p.x(), p.y()};
}

void QtWindow::setCursor(int cursor) {
    // Unsetting lets the widget take its parent's cursor, which setting an arrow would not.
    if (cursor == crDefault)
        unsetCursor();
    else
        QWidget::setCursor(cursorShape(cursor));
}

void QtWindow::setToolTip(const std::string& text) {
    QWidget::setToolTip(QString::fromStdString(text));
}

void QtWindow::setFont(const TFont& font) {
    QWidget::setFont(toQFont(font.toFont()));
}

void QtWindow::setFocusPolicy(FocusPolicy policy) {
    switch (policy) {
    case FocusPolicy::None:
        QWidget::setFocusPolicy(Qt::NoFocus);
        break;
    case FocusPolicy::Click:
        QWidget::setFocusPolicy(Qt::ClickFocus);
        break;
    case FocusPolicy::TabAndClick:
        QWidget::setFocusPolicy(Qt::StrongFocus);
        break;
    }
}

// The reason matters to a spin edit: its focus proxy passes it on to the line edit, which selects
// its text when reached by Tab or Backtab.
void QtWindow::setFocus(FocusReason reason) {
    switch (reason) {
    case FocusReason::Tab:
        QWidget::setFocus(Qt::TabFocusReason);
        break;
    case FocusReason::Backtab:
        QWidget::setFocus(Qt::BacktabFocusReason);
        break;
    case FocusReason::Other:
        QWidget::setFocus(Qt::OtherFocusReason);
        break;
    }
}

void QtWindow::acceptFileDrops(bool accept) {
    qt::acceptFileDrops(*this, accept);
}

void QtWindow::setTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

void QtWindow::setIcon(const TIcon& icon) {
    if (!icon.Empty())
        setWindowIcon(QPixmap::fromImage(imageOf(icon.image().view())));
}

void QtWindow::activate() {
    raise();
    activateWindow();
}

// With the pointer null, menuBarHeight gives 0. The window keeps its size until the next
// setGeometry.
void QtWindow::removeMenuBar() {
    delete m_menuBar;
    m_menuBar = nullptr;
}

void QtWindow::setMenuBar(const std::vector<WSMenuItem*>& items) {
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        // The bar must lie inside the window, since setGeometry reserves height for it.
        m_menuBar->setNativeMenuBar(false);
        // Qt does not show a child added to a window that is already visible.
        m_menuBar->show();
    }
    m_menuBar->clear();
    for (const WSMenuItem* item : items)
        m_menuBar->addAction(actionOf(*item));
}

int QtWindow::menuBarHeight() const {
    // The size hint holds even before the bar has been placed, when its actual height would not.
    return m_menuBar ? m_menuBar->sizeHint().height() : 0;
}

QWidget* QtWindow::focusTarget() const {
    return focusProxy() ? focusProxy() : const_cast<QtWindow*>(this);
}

bool QtWindow::event(QEvent* event) {
    // No exception may cross Qt's event delivery: an escaping one goes to the error box.
    bool handled = false;
    guarded([&] {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The focus change is not marked as handled, so Qt's own focus work still follows.
            m_events.focusChanged(event->type() == QEvent::FocusIn);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A key the control handles stops here. One it refuses goes on to QWidget::event,
            // which turns Tab into focusNextPrevChild and lets other keys pass to the parent.
            handled = m_events.keyInput(keyInput(*static_cast<QKeyEvent*>(event)));
            break;
        default:
            if (m_kind == WindowKind::TopLevel)
                handled = topLevelEvent(event);
            break;
        }
        if (!handled)
            handled = QWidget::event(event);
    });
    return handled;
}

bool QtWindow::topLevelEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        // The form decides: it hides or ends the application.
        event->ignore();
        // The event is refused before this call, so the window stays open even if the form's
        // handler throws.
        m_events.closeRequested();
        return true;
    case QEvent::Resize:
        if (!m_placing) {
            const int bar = menuBarHeight();
            if (m_menuBar)
                m_menuBar->setGeometry(0, 0, width(), bar);
            m_events.clientResized(width(), height() - bar);
        }
        return false;
    case QEvent::Move:
        // Moves made before the window shows are not the user's. The position includes the frame,
        // as the one given to move() in setGeometry does.
        if (!m_placing && isVisible())
            m_events.windowMoved(x(), y());
        return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        m_events.activated(event->type() == QEvent::WindowActivate);
        return false;
    default:
        return false;
    }
}

void QtWindow::paintEvent(QPaintEvent* event) {
    // This comes before the copy, so that whatever it draws on the surface is shown in the same
    // paint.
    m_events.windowPainting();
    QPainter painter(this);
    const QRect r = event->rect();
    // Source and target are the same rectangle: the surface is copied unscaled, in window
    // coordinates.
    painter.drawImage(r, surfaceOf(m_control), r);
}

// The mouse handlers need no guard of their own, because QWidget::event calls them from inside the
// one in event().
void QtWindow::mousePressEvent(QMouseEvent* event) {
    m_events.mousePressed(mouseInput(*event));
}

void QtWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_events.mouseReleased(mouseInput(*event));
}

void QtWindow::mouseMoveEvent(QMouseEvent* event) {
    m_events.mouseMoved(mouseInput(*event));
}

// Qt sends this in place of the second press, so a double click arrives as press, release, double
// click, release.
void QtWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    m_events.mouseDoubleClicked(mouseInput(*event));
}

void QtWindow::enterEvent(QEnterEvent*) {
    m_events.mouseInside(true);
}

void QtWindow::leaveEvent(QEvent*) {
    m_events.mouseInside(false);
}

// Tab and Shift+Tab, and Qt moving the focus off a control being disabled, reach the window's
// widget: the form picks the next control by its controls' tab orders, not by Qt's focus chain.
bool QtWindow::focusNextPrevChild(bool next) {
    // A child leaves the request to Qt, which passes it up through the parents until it reaches
    // the window.
    if (m_kind != WindowKind::TopLevel || !isWindow())
        return QWidget::focusNextPrevChild(next);
    bool moved = false;
    guarded([&] { moved = m_events.tabPressed(next); });
    return moved;
}

namespace {

// The two stacked arrow buttons at the right of a spin edit, drawn by us. A press steps once; held
// down over its button, the step repeats, first after a longer pause, as the library's own spin
// buttons do.
class SpinButtons final : public QWidget {
public:
    // Both pauses are in milliseconds.
    static constexpr int initialRepeatPause = 400;
    static constexpr int repeatPause = 100;

    SpinButtons(WSWindowEvents& events, QWidget* parent)
        : QWidget(parent)
        , m_events(events) {
        // A click on the arrows leaves the focus in the line edit.
        QWidget::setFocusPolicy(Qt::NoFocus);
        m_repeat.setSingleShot(true);
        m_repeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
            // The timer restarts before the step, because the step may disable or hide the
            // buttons: release() then stops it for good. Restarted afterwards, it would go on with
            // nothing pressed.
            m_repeat.start(repeatPause);
            // Off the button the timer keeps running without stepping, so the repeat resumes when
            // the pointer returns.
            if (m_over)
                stepOnce();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // An odd height gives the spare row to the lower button: 21 splits into 10 and 11. The
        // press test and pressedHalf split the same way.
        const int half = height() / 2;
        drawButton(p, QRect(0, 0, width(), half), true, m_over && m_pressed == 1);
        drawButton(p, QRect(0, half, width(), height() - half), false, m_over && m_pressed == -1);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        m_pressed = event->position().y() < height() / 2 ? 1 : -1;
        m_over = true;
        update();
        m_repeat.start(initialRepeatPause);
        stepOnce();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_pressed == 0)
            return;
        const bool over = pressedHalf().contains(event->position().toPoint());
        if (over != m_over) {
            m_over = over;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { release(); }
    // A hidden widget, like a disabled one below, may never get the mouse release, and the repeat
    // would run on.
    void hideEvent(QHideEvent*) override { release(); }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && !isEnabled())
            release();
        QWidget::changeEvent(event);
    }

private:
    void drawButton(QPainter& p, const QRect& r, bool up, bool pressed) const {
        p.fillRect(r, toQColor(clBtnFace));
        p.setPen(toQColor(pressed ? clBtnShadow : clBtnHighlight));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(toQColor(pressed ? clBtnHighlight : clBtnShadow));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        const QPoint c = r.center() + (pressed ? QPoint(1, 1) : QPoint());
        // A 16 by 20 button gives s = 4: the up arrow's base runs from 4 left to 4 right of the
        // centre, 2 below it, with the tip 3 above. The lower limit of 2 keeps the arrow visible
        // on tiny buttons.
        const int s = std::max(2, std::min(r.width(), r.height()) / 4);
        QPolygon arrow;
        if (up)
            arrow << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2)
                  << QPoint(c.x(), c.y() - s / 2 - 1);
        else
            arrow << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2)
                  << QPoint(c.x(), c.y() + s / 2 + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(isEnabled() ? clBtnText : clGrayText));
        p.drawPolygon(arrow);
    }

    // Meant for a held button only: with m_pressed at 0 it would give the lower half.
    QRect pressedHalf() const {
        const int half = height() / 2;
        return m_pressed == 1 ? QRect(0, 0, width(), half)
                              : QRect(0, half, width(), height() - half);
    }
    void stepOnce() {
        // Timer and mouse events of this widget do not pass through QtWindow::event, so the step
        // needs its own guard.
        guarded([&] { m_events.spinStepped(m_pressed); });
    }
    void release() {
        m_repeat.stop();
        m_pressed = 0;
        m_over = false;
        update();
    }

    WSWindowEvents& m_events;
    QTimer m_repeat;
    // +1 while the up button is held, -1 for the down button; whether the pointer is over it.
    int m_pressed = 0;
    bool m_over = false;
};

// The arrow keys of the line edit step the spin edit.
class ArrowKeys final : public QObject {
public:
    ArrowKeys(WSWindowEvents& events, QObject* parent)
        : QObject(parent)
        , m_events(events) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        guarded([&] { m_events.spinStepped(key == Qt::Key_Up ? 1 : -1); });
        // The press is consumed, so the line edit never sees it. A held key arrives as repeated
        // presses, and each one steps.
        return true;
    }

private:
    WSWindowEvents& m_events;
};

// A spin edit's window: the line edit takes the focus for it.
class QtSpinWindow final : public QtWindow, public WSSpinEdit {
public:
    QtSpinWindow(WSWindowEvents& events, TControl& control)
        : QtWindow(WindowKind::SpinEdit, events, control)
        , m_edit(new QLineEdit(this))
        , m_buttons(new SpinButtons(events, this))
        , m_arrowKeys(new ArrowKeys(events, m_edit)) {
        m_edit->setFrame(false);
        // The edit takes no dragged text: files dropped on it go to the window that accepts files.
        m_edit->setAcceptDrops(false);
        // Focus given to this window lands in the line edit, so the window gets no focus events of
        // its own; focusChanged below finds the control by climbing from the edit.
        setFocusProxy(m_edit);
        m_edit->installEventFilter(m_arrowKeys);
        // This signal also fires when setText changes the text, not only when the user types.
        QObject::connect(m_edit, &QLineEdit::textChanged,
                         [this] { guarded([&] { this->events().editTextChanged(); }); });
    }
    ~QtSpinWindow() override {
        // The edit may still lose the focus while Qt destroys it; nothing of the control may run.
        QObject::disconnect(m_edit, nullptr, nullptr, nullptr);
        // Deleting the filter also takes it off the edit, which lives on until the base class
        // destroys its children.
        delete m_arrowKeys;
    }

    WSSpinEdit* spinEdit() override { return this; }

    std::string text() const override { return m_edit->text().toStdString(); }
    void setText(const std::string& text) override {
        m_edit->setText(QString::fromStdString(text));
    }
    void selectAll() override { m_edit->selectAll(); }
    void setReadOnly(bool readOnly) override { m_edit->setReadOnly(readOnly); }
    void setEditLook(const TFont& font, std::int32_t background) override {
        QPalette palette = m_edit->palette();
        palette.setColor(QPalette::Base, toQColor(background));
        palette.setColor(QPalette::Window, toQColor(background));
        palette.setColor(QPalette::Text, toQColor(font.Color()));
        // This must follow the line above, which sets the text colour for every state. A factor of
        // 150 divides the brightness by 1.5, so white text goes from 255 to 170 when disabled.
        palette.setColor(QPalette::Disabled, QPalette::Text, toQColor(font.Color()).darker(150));
        m_edit->setPalette(palette);
        m_edit->setFont(toQFont(font.toFont()));
    }
    void placeParts(const TRect& edit, const TRect& buttons) override {
        m_edit->setGeometry(toQRect(edit));
        m_buttons->setGeometry(toQRect(buttons));
    }

    QLineEdit* lineEdit() const { return m_edit; }

private:
    QLineEdit* m_edit;
    SpinButtons* m_buttons;
    ArrowKeys* m_arrowKeys;
};

} // namespace

std::unique_ptr<WSWindow> createWindow(WindowKind kind, WSWindowEvents& events, TControl& control) {
    if (kind == WindowKind::SpinEdit)
        return std::make_unique<QtSpinWindow>(events, control);
    return std::make_unique<QtWindow>(kind, events, control);
}

QtWindow& windowOf(const TControl& control) {
    // The cast is unchecked: the control's window must come from createWindow above.
    return static_cast<QtWindow&>(control.nativeWindow());
}

QWidget* widgetOf(const TControl& control) {
    return &windowOf(control);
}

QLineEdit* lineEditOf(const TSpinEdit& edit) {
    // Holds only for a window made with WindowKind::SpinEdit, since other kinds are not a
    // QtSpinWindow.
    return static_cast<const QtSpinWindow&>(windowOf(edit)).lineEdit();
}

Qt::CursorShape cursorShape(int cursor) {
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
    QtWindow* owner = nullptr;
    // Climbs from the focused widget to the nearest QtWindow, for example from a line edit to its
    // spin window. Reaching a window of another kind first, such as a Qt dialog, ends the search,
    // and the form is told nothing. The same happens when no widget has the focus.
    for (QWidget* w = focused; w && !owner; w = w->parentWidget()) {
        owner = dynamic_cast<QtWindow*>(w);
        if (!owner && w->isWindow())
            return;
    }
    auto* control = owner ? dynamic_cast<TWinControl*>(&owner->control()) : nullptr;
    if (!control)
        return;
    TWinControl* top = control;
    while (top->Parent())
        top = top->Parent();
    // Focus on the form itself is not reported, only focus on a control inside it.
    if (auto* form = dynamic_cast<TForm*>(top); form && form != control)
        form->focusMovedTo(control);
}

} // namespace vcl::qt
