// SPDX-License-Identifier: GPL-3.0-or-later
// The native windows of the widget set: what each control of the class library stands on.
//
// Every control owns one window (a top-level window for a form); the window shows the control's
// surface and reports the user's input to it, in window coordinates (the window's top left corner
// is 0, 0), through the control's WSWindowEvents. A spin edit's window holds the desktop's own
// one-line edit and spin buttons. User-interface thread only.
#pragma once

#include "platform/vcl/Classes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

class TControl;
class TIcon;
class TFont;
class WSMenuItem;

enum class WindowKind { Child, TopLevel, SpinEdit };

// How the focus came to a window.
enum class FocusReason { Tab, Backtab, Other };

// How a window takes the focus: not at all, from a click, or from a click and Tab.
enum class FocusPolicy { None, Click, TabAndClick };

struct MouseInput {
    TMouseButton button = mbLeft; // the button pressed or released
    TShiftState shift = 0;        // the keys and buttons held once the event happened
    TPoint position;              // in window coordinates
    TPoint screen;
};

// The keys the library handles itself; other keys go their own way.
enum class KeyCode { Space, Escape, Up, Down, Other };

struct KeyInput {
    KeyCode key = KeyCode::Other;
    bool press = true;     // false: released
    bool modified = false; // Shift, Ctrl, Alt or Meta held
    bool autoRepeat = false;
};

// What a window reports to its control. A handler returns true when it has consumed the input.
class WSWindowEvents {
public:
    // The window is about to show the control's surface: a pending paint cycle runs first.
    virtual void windowPainting() = 0;
    virtual void mousePressed(const MouseInput& input) = 0;
    virtual void mouseReleased(const MouseInput& input) = 0;
    virtual void mouseMoved(const MouseInput& input) = 0;
    virtual void mouseDoubleClicked(const MouseInput& input) = 0;
    virtual void mouseInside(bool inside) = 0;
    virtual bool keyInput(const KeyInput& input) = 0;
    virtual void focusChanged(bool focused) = 0;

    // Top-level windows: Tab and Shift+Tab (true when the focus moved), the close box, a new
    // client size or position given by the desktop, activation.
    virtual bool tabPressed(bool forward) = 0;
    virtual void closeRequested() = 0;
    virtual void clientResized(int width, int height) = 0;
    virtual void windowMoved(int left, int top) = 0;
    virtual void activated(bool active) = 0;

    // A spin edit's edit and buttons: the text changed, a spin button or an arrow key stepped
    // (+1 up, -1 down).
    virtual void editTextChanged() = 0;
    virtual void spinStepped(int direction) = 0;

protected:
    ~WSWindowEvents() = default;
};

class WSSpinEdit;

class WSWindow {
public:
    virtual ~WSWindow() = default;

    // The spin edit parts of a window made as WindowKind::SpinEdit; null for others.
    virtual WSSpinEdit* spinEdit() { return nullptr; }

    // The window whose client area holds this one; null takes it out of any.
    virtual void setParent(WSWindow* parent) = 0;
    // Child windows: the place in the parent window. Top-level windows: the position on the screen
    // and the size of the client area (the menu bar, if any, goes above it).
    virtual void setGeometry(const TRect& bounds) = 0;
    virtual void setVisible(bool visible) = 0;
    // Shown on the screen: visible, and every parent too.
    virtual bool showing() const = 0;
    virtual void setEnabled(bool enabled) = 0;

    // Shows `area` of the control's surface again at the next pass of the event loop, or now.
    virtual void invalidate(const TRect& area) = 0;
    virtual void repaintNow() = 0;
    // The surface lets what is behind show where it is transparent.
    virtual void setTransparent(bool transparent) = 0;

    virtual TPoint toScreen(TPoint window) const = 0;
    virtual TPoint fromScreen(TPoint screen) const = 0;
    // The window's own cursor (a TCursor; crDefault the desktop's).
    virtual void setCursor(int cursor) = 0;
    virtual void setToolTip(const std::string& text) = 0;
    // The font of what the desktop draws in the window itself (a form's menu bar).
    virtual void setFont(const TFont& font) = 0;

    virtual void setFocusPolicy(FocusPolicy policy) = 0;
    virtual void setFocus(FocusReason reason) = 0;
    virtual bool hasFocus() const = 0;

    // Files dragged from the desktop may be dropped on the window: it is then posted
    // WM_DROPFILES.
    virtual void acceptFileDrops(bool accept) = 0;

    // Assistive technology: the control's name changed (announced once it stands still), its
    // value changed.
    virtual void announceName() = 0;
    virtual void announceValue() = 0;

    // Top-level windows.
    virtual void setTitle(const std::string& title) = 0;
    virtual void setIcon(const TIcon& icon) = 0;
    // Shows the window in front of the others and gives it the keyboard.
    virtual void activate() = 0;
    // A menu bar above the client area with these items (each outlives its place there); a bar
    // without items keeps its place. removeMenuBar takes it away. The height the bar takes.
    virtual void setMenuBar(const std::vector<WSMenuItem*>& items) = 0;
    virtual void removeMenuBar() = 0;
    virtual int menuBarHeight() const = 0;
};

// What a spin edit's window adds: a one-line edit and two spin buttons, placed by the control.
class WSSpinEdit {
public:
    virtual ~WSSpinEdit() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual void selectAll() = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual void setEditLook(const TFont& font, std::int32_t background) = 0;
    virtual void placeParts(const TRect& edit, const TRect& buttons) = 0;
};

} // namespace vcl
