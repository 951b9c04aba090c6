// SPDX-License-Identifier: GPL-3.0-or-later
// The spin edit: a line edit with up and down buttons.
#pragma once

#include "platform/vcl/Controls.h"

#include <cstdint>

namespace vcl {

// A spin edit. MinValue/MaxValue/Increment are 32-bit; writing MinValue or MaxValue only stores
// it. The limit rule applies only when MaxValue != MinValue. Value() parses the text (decimal,
// optional sign) and returns MinValue for a text that is no integer; it never changes the text.
// SetValue limits and writes the text. OnChange runs on every change of the text, typed or
// written. Typed text is not limited while the edit has the focus; when the focus moves to
// another control, the value is limited and written if that changes it (a menu or another
// window taking the keyboard for a while does not count). The buttons (and the Up/Down keys) add or
// subtract Increment through SetValue; with ReadOnly they beep.
class TSpinEdit : public TWinControl {
public:
    explicit TSpinEdit(TComponent* owner);
    ~TSpinEdit() override;

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    std::int32_t MinValue() const { return m_minValue; }
    void SetMinValue(std::int32_t value) { m_minValue = value; }
    std::int32_t MaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int32_t value) { m_maxValue = value; }
    std::int32_t Increment() const { return m_increment; }
    void SetIncrement(std::int32_t value) { m_increment = value; }
    std::int32_t Value() const;
    void SetValue(std::int32_t value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool enabled);

    // The edit's text (the spin edit's caption).
    std::string EditText() const;
    void SelectAll();

    TNotifyEvent OnChange;

    // Named by the label before it (LabelBefore), or by its hint; its value is Value() within
    // MinValue and MaxValue (the whole 32-bit range when they are equal, as nothing is limited).
    AccessibleRole accessibleRole() const override { return AccessibleRole::SpinBox; }
    std::string accessibleName() const override;
    std::string accessibleDescription() const override;
    std::vector<AccessibleAction> accessibleActions() const override {
        return {AccessibleAction::Increase, AccessibleAction::Decrease};
    }
    void doAccessibleAction(AccessibleAction action) override;
    std::optional<AccessibleValue> accessibleValue() const override;
    void setAccessibleValue(std::int32_t value) override { SetValue(value); }

protected:
    void CreateParams(TCreateParams& params) override;
    void FontChanged() override;
    void ColorChanged() override;
    void EnabledChanged() override;
    void TextChanged() override;
    void Paint() override;
    void applyGeometry() override;
    void DoExit() override;
    void editTextChanged() override;
    void spinStepped(int direction) override;

private:
    // The edit and the buttons of the spin edit's window.
    WSSpinEdit& edit() const;
    std::int32_t limited(std::int64_t value) const;
    void step(std::int64_t delta);
    void applyPalette();

    std::int32_t m_minValue = 0;
    std::int32_t m_maxValue = 0;
    std::int32_t m_increment = 1;
    bool m_readOnly = false;
    bool m_editorEnabled = true;
    bool m_syncingText = false;
};

} // namespace vcl
