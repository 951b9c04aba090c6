// SPDX-License-Identifier: GPL-3.0-or-later
// The controls as Qt's accessibility (and through it AT-SPI) sees them: each control's widget, or
// the widget that stands for it (a spin edit's line edit, which has the focus), answers with the
// role, name, states, actions and value that the control gives. The tree follows the controls:
// a spin edit's inner widgets are not children of their own.
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>
#include <limits>

namespace vcl::qt {

namespace {

// The one place that maps a control to its widget. The interfaces, the parent and child links and
// the events all go through it, so they agree on which widget speaks for a control.
QWidget* accessibleWidget(const TControl& control) {
    return windowOf(control).focusTarget();
}

// How long a name must stay unchanged before its change is announced.
constexpr std::chrono::milliseconds nameStillFor(500);

QAccessible::Role qtRole(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::Window:
        return QAccessible::Window;
    case AccessibleRole::Grouping:
        return QAccessible::Grouping;
    case AccessibleRole::PushButton:
        return QAccessible::Button;
    case AccessibleRole::SpinBox:
        return QAccessible::SpinBox;
    case AccessibleRole::StaticText:
        return QAccessible::StaticText;
    case AccessibleRole::Client:
        break;
    }
    return QAccessible::Client;
}

// The names are Qt's own standard ones. doAction() translates each action again and compares, so
// an action needs a name of its own here to be found.
QString qtActionName(AccessibleAction action) {
    switch (action) {
    case AccessibleAction::Press:
        return QAccessibleActionInterface::pressAction();
    case AccessibleAction::Increase:
        return QAccessibleActionInterface::increaseAction();
    case AccessibleAction::Decrease:
        return QAccessibleActionInterface::decreaseAction();
    }
    return {};
}

// The control that `widget` stands for, or null.
TControl* controlOf(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // The object may be the control's window itself or a widget directly inside one. A widget
    // without a parent gives null in the second cast, too.
    auto* own = dynamic_cast<QtWindow*>(widget);
    if (!own)
        own = dynamic_cast<QtWindow*>(widget->parentWidget());
    // Being a QtWindow is not enough. When the focus target is an inner widget, as in a spin edit,
    // the outer window gives null and only the inner line edit gives the control.
    if (own && accessibleWidget(own->control()) == widget)
        return &own->control();
    return nullptr;
}

// Holds no state of its own: each answer is asked of the control at the time of the call. The
// control is held by reference and must outlive this object.
class ControlAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ControlAccessible(QWidget* widget, TControl& control)
        : QAccessibleWidget(widget, qtRole(control.accessibleRole()))
        , m_control(control) {}

    QAccessible::Role role() const override { return qtRole(m_control.accessibleRole()); }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return QString::fromStdString(m_control.accessibleName());
        case QAccessible::Description:
            return QString::fromStdString(m_control.accessibleDescription());
        case QAccessible::Value:
            if (const auto value = m_control.accessibleValue())
                return QString::number(value->value);
            return {};
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessibleInterface* parent() const override {
        // Follows the control's Parent and not the widget's. For a spin edit's line edit, the
        // widget's parent would be the spin edit's own window, which does not stand for the
        // control. A control without a Parent gets Qt's answer.
        if (const TWinControl* parent = m_control.Parent())
            return QAccessible::queryAccessibleInterface(accessibleWidget(*parent));
        return QAccessibleWidget::parent();
    }

    int childCount() const override { return static_cast<int>(children().size()); }

    QAccessibleInterface* child(int index) const override {
        // The list is built anew for each call, so an index is good only until the child widgets
        // change. child(), childCount() and indexOfChild() share children() and therefore its
        // order.
        const std::vector<QWidget*> all = children();
        if (index < 0 || index >= static_cast<int>(all.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(all[static_cast<std::size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        const std::vector<QWidget*> all = children();
        const auto found = std::find(all.begin(), all.end(), child->object());
        return found == all.end() ? -1 : static_cast<int>(found - all.begin());
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The value interface is offered only while the control has a value; otherwise assistive
        // tools would find a value on a plain button or label.
        if (type == QAccessible::ValueInterface && m_control.accessibleValue())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled control lists none of its own actions; those that Qt gives the widget stay
        // listed.
        if (m_control.Enabled())
            for (const AccessibleAction action : m_control.accessibleActions())
                names << qtActionName(action);
        return names;
    }

    void doAction(const QString& name) override {
        // The control's own actions come first. A name that none of them has goes to Qt's handling
        // of the widget.
        for (const AccessibleAction action : m_control.accessibleActions())
            if (qtActionName(action) == name) {
                guarded([&] { m_control.doAccessibleAction(action); });
                return;
            }
        QAccessibleWidget::doAction(name);
    }

    QVariant currentValue() const override { return valueOr(&AccessibleValue::value); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        // Read in 64 bits and then clamped, so that a large number does not wrap round to a
        // negative one: 3000000000 becomes 2147483647. Something that is not a number is ignored.
        const qlonglong wanted = value.toLongLong(&ok);
        if (!ok || !m_control.Enabled())
            return;
        const auto clamped = static_cast<std::int32_t>(
            std::clamp<qlonglong>(wanted, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()));
        guarded([&] { m_control.setAccessibleValue(clamped); });
    }
    QVariant maximumValue() const override { return valueOr(&AccessibleValue::maximum); }
    QVariant minimumValue() const override { return valueOr(&AccessibleValue::minimum); }
    QVariant minimumStepSize() const override { return valueOr(&AccessibleValue::step); }

private:
    // The widgets of the children, each as the widget that stands for its control; widgets that
    // are no control (a form's menu bar) as themselves.
    std::vector<QWidget*> children() const {
        std::vector<QWidget*> out;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Leaves out objects that are no widgets, such as the timer that announceName()
            // creates, and windows of their own that merely have this widget as parent.
            if (!child || child->isWindow())
                continue;
            if (auto* own = dynamic_cast<QtWindow*>(child))
                child = accessibleWidget(own->control());
            out.push_back(child);
        }
        return out;
    }

    // Picks one field of the control's value for the four methods above; without a value the
    // answer is an invalid QVariant.
    QVariant valueOr(std::int32_t AccessibleValue::*field) const {
        const auto value = m_control.accessibleValue();
        return value ? QVariant((*value).*field) : QVariant();
    }

    TControl& m_control;
};

} // namespace

// Has the form of a Qt accessibility factory: null leaves the object to Qt's other factories, and
// a new interface passes to the caller. The cast holds because controlOf() finds a control only
// for a widget.
QAccessibleInterface* accessibleInterface(const QString&, QObject* object) {
    TControl* control = controlOf(object);
    return control ? new ControlAccessible(static_cast<QWidget*>(object), *control) : nullptr;
}

// Waits for the name to settle, so that a quickly changing caption is not read out at each step. A
// change only notes its time and leaves a running timer alone. With changes at 0 and 300 ms, the
// timer fires at 500, finds 200 ms of quiet, waits another 300 and announces at 800.
void QtWindow::announceName() {
    if (!QAccessible::isActive())
        return;
    m_nameChangedAt = std::chrono::steady_clock::now();
    if (!m_nameStill) {
        m_nameStill = new QTimer(this);
        m_nameStill->setSingleShot(true);
        QObject::connect(m_nameStill, &QTimer::timeout, this, [this] { announceNameIfStill(); });
    }
    if (!m_nameStill->isActive())
        m_nameStill->start(nameStillFor);
}

void QtWindow::announceNameIfStill() {
    const auto still = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_nameChangedAt);
    // The timer may fire after a later change, or slightly early, so the quiet time is measured
    // again and only the rest is waited for.
    if (still < nameStillFor) {
        m_nameStill->start(nameStillFor - still);
        return;
    }
    QAccessibleEvent event(accessibleWidget(m_control), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void QtWindow::announceValue() {
    if (!QAccessible::isActive())
        return;
    // Unlike a name, a value is announced at once, and a control without one announces nothing.
    const auto value = m_control.accessibleValue();
    if (!value)
        return;
    QAccessibleValueChangeEvent event(accessibleWidget(m_control), value->value);
    QAccessible::updateAccessibility(&event);
}

} // namespace vcl::qt
