#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <QWidget>
#include <charconv>
#include <limits>

namespace vcl {

namespace detail {

// The two stacked arrow buttons at the right of a spin edit, drawn by us. A press steps once; held
// down over its button, the step repeats, first after a longer pause, as the library's own spin
// buttons do.
class SpinButtons final : public QWidget {
public:
    static constexpr int initialRepeatPause = 400;
    static constexpr int repeatPause = 100;

    explicit SpinButtons(TSpinEdit& edit, QWidget* parent)
        : QWidget(parent)
        , m_edit(edit) {
        setFocusPolicy(Qt::NoFocus);
        m_repeat.setSingleShot(true);
        m_repeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
            m_repeat.start(repeatPause);
            if (m_over)
                stepOnce();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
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

    QRect pressedHalf() const {
        const int half = height() / 2;
        return m_pressed == 1 ? QRect(0, 0, width(), half)
                              : QRect(0, half, width(), height() - half);
    }
    void stepOnce() {
        guarded([&] { m_edit.step(m_pressed * static_cast<std::int64_t>(m_edit.Increment())); });
    }
    void release() {
        m_repeat.stop();
        m_pressed = 0;
        m_over = false;
        update();
    }

    TSpinEdit& m_edit;
    QTimer m_repeat;
    // +1 while the up button is held, -1 for the down button; whether the pointer is over it.
    int m_pressed = 0;
    bool m_over = false;
};

namespace {

// The arrow keys of the line edit.
class EditFilter final : public QObject {
public:
    explicit EditFilter(std::function<bool(int)> key)
        : m_key(std::move(key)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        bool consumed = false;
        guarded([&] {
            if (event->type() == QEvent::KeyPress)
                consumed = m_key(static_cast<QKeyEvent*>(event)->key());
        });
        return consumed;
    }

private:
    std::function<bool(int)> m_key;
};

} // namespace
} // namespace detail

TSpinEdit::TSpinEdit(TComponent* owner)
    : TWinControl(owner) {
    m_edit = new QLineEdit(widget());
    m_edit->setFrame(false);
    // The edit takes no dragged text: files dropped on it go to the window that accepts files.
    m_edit->setAcceptDrops(false);
    m_buttons = new detail::SpinButtons(*this, widget());
    widget()->setFocusProxy(m_edit);
    SetTabStop(true);
    QObject::connect(m_edit, &QLineEdit::textChanged,
                     [this] { guarded([&] { editTextChanged(); }); });
    auto* filter = new detail::EditFilter([this](int key) {
        if (key == Qt::Key_Up)
            step(m_increment);
        else if (key == Qt::Key_Down)
            step(-static_cast<std::int64_t>(m_increment));
        else
            return false;
        return true;
    });
    filter->setParent(m_edit);
    filter->setObjectName("spinEditFilter");
    m_edit->installEventFilter(filter);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 26);
    m_edit->setText("0");
    applyPalette();
}

TSpinEdit::~TSpinEdit() {
    // The edit may still lose the focus while Qt destroys it; nothing of this control may run.
    QObject::disconnect(m_edit, nullptr, nullptr, nullptr);
    delete m_edit->findChild<QObject*>("spinEditFilter");
}

void TSpinEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // A single border: the sunken client edge in the 3D look, a plain line in the flat one.
    if (Ctl3D())
        params.ExStyle |= WS_EX_CLIENTEDGE;
    else
        params.Style |= WS_BORDER;
}

std::int32_t TSpinEdit::limited(std::int64_t value) const {
    if (m_maxValue != m_minValue) {
        if (value < m_minValue)
            value = m_minValue;
        else if (value > m_maxValue)
            value = m_maxValue;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t TSpinEdit::Value() const {
    const std::string text = m_edit->text().toStdString();
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // One optional sign: from_chars takes a minus itself, and a plus only here.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return m_minValue;
    return value;
}

void TSpinEdit::SetValue(std::int32_t value) {
    m_edit->setText(QString::number(limited(value)));
}

void TSpinEdit::step(std::int64_t delta) {
    if (m_readOnly) {
        MessageBeep(0);
        return;
    }
    SetValue(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(Value() + delta, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max())));
}

void TSpinEdit::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
}

void TSpinEdit::SetEditorEnabled(bool enabled) {
    m_editorEnabled = enabled;
    m_edit->setReadOnly(m_readOnly || !enabled);
}

std::string TSpinEdit::EditText() const {
    return m_edit->text().toStdString();
}

void TSpinEdit::SelectAll() {
    m_edit->selectAll();
}

void TSpinEdit::editTextChanged() {
    m_syncingText = true;
    SetCaption(m_edit->text().toStdString());
    m_syncingText = false;
    accessibleValueChanged();
    if (OnChange)
        OnChange(this);
}

std::string TSpinEdit::accessibleName() const {
    const TLabel* label = LabelBefore(*this);
    return label ? label->accessibleName() : Hint();
}

std::string TSpinEdit::accessibleDescription() const {
    return LabelBefore(*this) ? Hint() : std::string();
}

void TSpinEdit::doAccessibleAction(AccessibleAction action) {
    if (!Enabled())
        return;
    if (action == AccessibleAction::Increase)
        step(m_increment);
    else if (action == AccessibleAction::Decrease)
        step(-static_cast<std::int64_t>(m_increment));
}

std::optional<AccessibleValue> TSpinEdit::accessibleValue() const {
    const bool limits = m_minValue != m_maxValue;
    return AccessibleValue{Value(), limits ? m_minValue : std::numeric_limits<std::int32_t>::min(),
                           limits ? m_maxValue : std::numeric_limits<std::int32_t>::max(),
                           m_increment};
}

void TSpinEdit::TextChanged() {
    if (!m_syncingText)
        m_edit->setText(QString::fromStdString(Caption()));
}

void TSpinEdit::DoExit() {
    const std::int32_t value = Value();
    if (limited(value) != value)
        SetValue(value);
    TWinControl::DoExit();
}

void TSpinEdit::applyPalette() {
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, toQColor(Color()));
    palette.setColor(QPalette::Window, toQColor(Color()));
    palette.setColor(QPalette::Text, toQColor(Font()->Color()));
    palette.setColor(QPalette::Disabled, QPalette::Text, toQColor(Font()->Color()).darker(150));
    m_edit->setPalette(palette);
    m_edit->setFont(Font()->toQFont());
}

void TSpinEdit::FontChanged() {
    applyPalette();
    Invalidate();
}

void TSpinEdit::ColorChanged() {
    applyPalette();
    Invalidate();
}

void TSpinEdit::EnabledChanged() {
    m_buttons->update();
    Invalidate();
}

void TSpinEdit::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TSpinEdit::applyGeometry() {
    TWinControl::applyGeometry();
    const QPoint o = clientOffset();
    const int w = ClientWidth();
    const int h = ClientHeight();
    const int buttons = std::min(w / 2, 15);
    m_edit->setGeometry(o.x() + 2, o.y() + 1, std::max(0, w - buttons - 3), std::max(0, h - 2));
    m_buttons->setGeometry(o.x() + w - buttons, o.y(), buttons, h);
}

QWidget* TSpinEdit::focusWidget() const {
    return m_edit;
}

} // namespace vcl
