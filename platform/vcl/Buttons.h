// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap button.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };
extern const EnumNames buttonStyleNames;
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using enum TButtonLayout;
extern const EnumNames buttonLayoutNames;
enum class TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
using enum TBitBtnKind;
extern const EnumNames bitBtnKindNames;

// A push button with a glyph and a caption. The glyph holds NumGlyphs images side by side
// (up, disabled, clicked, down); its bottom-left pixel's colour is transparent. Without a
// disabled image a greyed look is derived from the first. bsWin31 draws the Windows 3.1 button
// (black outline, double bevel); bsNew and bsAutoDetect the later flat-edged one.
//
// Any mouse button raises OnMouseDown/OnMouseUp; the left button presses the button and a
// release over it raises OnClick. With the focus, Space presses it and its release raises OnClick
// (no mouse events); the focused button shows a dotted focus rectangle.
class TBitBtn : public TWinControl {
public:
    explicit TBitBtn(TComponent* owner);

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    TBitmap* Glyph() { return &m_glyph; }
    void SetGlyph(const TBitmap& glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    TButtonStyle Style() const { return m_style; }
    void SetStyle(TButtonStyle style);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    TBitBtnKind Kind() const { return m_kind; }
    void SetKind(TBitBtnKind kind) { m_kind = kind; }
    int Margin() const { return m_margin; }
    void SetMargin(int margin);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault) { m_default = isDefault; }
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel) { m_cancel = cancel; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }

    // Whether the button is drawn pressed (the left button is down over it, or Space is held).
    bool Down() const { return (m_pressed && m_mouseInside) || m_spaceDown; }

    // Presses the button programmatically: raises OnClick.
    void Click() override;

    AccessibleRole accessibleRole() const override { return AccessibleRole::PushButton; }
    std::vector<AccessibleAction> accessibleActions() const override {
        return {AccessibleAction::Press};
    }
    // Press: a click of the left button in the middle of the button, posted, so that the
    // button's press and release handlers run as for the mouse's own click.
    void doAccessibleAction(AccessibleAction action) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    bool keyInput(const KeyInput& input) override;
    void focusChanged(bool focused) override;

private:
    win::Image glyphImage(int index) const;

    TBitmap m_glyph;
    int m_numGlyphs = 1;
    TButtonStyle m_style = TButtonStyle::bsAutoDetect;
    TButtonLayout m_layout = blGlyphLeft;
    TBitBtnKind m_kind = bkCustom;
    int m_margin = -1;
    int m_spacing = 4;
    bool m_default = false;
    bool m_cancel = false;
    int m_modalResult = 0;
    bool m_pressed = false;
    bool m_spaceDown = false;
};

} // namespace vcl
