// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Forms.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"

#include <charconv>
#include <limits>

namespace vcl {

// Keeps a number as the text of the native edit; Value parses that text on each call and no parsed
// copy is stored. Buttons, arrow keys and accessible actions meet in step, which writes through
// SetValue and so through limited. Text passes from the edit to the caption in editTextChanged and
// back in TextChanged, with m_syncingText stopping the echo.
TSpinEdit::TSpinEdit(TComponent* owner)
    : TWinControl(owner, WindowKind::SpinEdit) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 26);
    edit().setText("0");
    applyPalette();
}

TSpinEdit::~TSpinEdit() = default;

WSSpinEdit& TSpinEdit::edit() const {
    return *nativeWindow().spinEdit();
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
    // Equal limits mean no limit, so the defaults of 0 and 0 let 500 through; with 1 and 10 it
    // becomes 10.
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
    const std::string text = edit().text();
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // One optional sign: from_chars takes a minus itself, and a plus only here.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be consumed: "12a", a lone "+", "+-5", an empty text and "3000000000",
    // which overflows 32 bits, all give MinValue.
    if (error != std::errc() || end != last || first == last)
        return m_minValue;
    return value;
}

void TSpinEdit::SetValue(std::int32_t value) {
    edit().setText(std::to_string(limited(value)));
}

void TSpinEdit::step(std::int64_t delta) {
    if (m_readOnly) {
        MessageBeep(0);
        return;
    }
    // The sum is formed in 64 bits and clamped before the cast, so 2147483647 plus 1 stays
    // 2147483647 instead of wrapping to a negative value.
    SetValue(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(Value() + delta, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max())));
}

void TSpinEdit::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    edit().setReadOnly(readOnly);
}

void TSpinEdit::SetEditorEnabled(bool enabled) {
    m_editorEnabled = enabled;
    // Enabling the editor must not lift ReadOnly. step looks only at m_readOnly, so the buttons
    // still work when just typing is disabled.
    edit().setReadOnly(m_readOnly || !enabled);
}

std::string TSpinEdit::EditText() const {
    return edit().text();
}

void TSpinEdit::SelectAll() {
    edit().selectAll();
}

void TSpinEdit::editTextChanged() {
    // While the flag is set, TextChanged does not write the caption back into the edit that has
    // just reported the same text.
    m_syncingText = true;
    SetCaption(edit().text());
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
        edit().setText(Caption());
}

void TSpinEdit::DoExit() {
    const std::int32_t value = Value();
    // Text already within the limits is not rewritten, so "+5" or "007" stays as typed and causes
    // no further change event.
    if (limited(value) != value)
        SetValue(value);
    TWinControl::DoExit();
}

void TSpinEdit::applyPalette() {
    edit().setEditLook(*Font(), Color());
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
    Invalidate();
}

void TSpinEdit::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TSpinEdit::applyGeometry() {
    TWinControl::applyGeometry();
    const TPoint o = clientOffset();
    const int w = ClientWidth();
    const int h = ClientHeight();
    // A client area of 117 by 22 at offset 2, 2 gives 15 pixels of buttons from x 104 to 119 and
    // an edit from 4 to 103. Below 30 pixels of width the buttons take half, and the max calls
    // keep the edit from getting a negative size.
    const int buttons = std::min(w / 2, 15);
    const int editLeft = o.X + 2;
    const int editTop = o.Y + 1;
    edit().placeParts(
        {editLeft, editTop, editLeft + std::max(0, w - buttons - 3), editTop + std::max(0, h - 2)},
        {o.X + w - buttons, o.Y, o.X + w, o.Y + h});
}

void TSpinEdit::spinStepped(int direction) {
    // Widened before multiplying, since negating an Increment of -2147483648 would overflow 32
    // bits.
    step(direction * static_cast<std::int64_t>(m_increment));
}

} // namespace vcl
