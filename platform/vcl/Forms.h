// SPDX-License-Identifier: GPL-3.0-or-later
// Forms, the application object and the screen object.
//
// `Application` and `Screen` are the library's global objects; an ApplicationScope (one per
// process, made by main() or a test's environment) creates them on its widget set and destroys
// them, forms included, at its end. A form's OnDestroy runs before its destruction
// starts, while the whole form still exists.
#pragma once

#include "platform/vcl/Controls.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace win {
class Desktop;
}

namespace vcl {

class TMainMenu;
class WidgetSet;
namespace detail {
class ScreenPacing;
ScreenPacing* screenPacing();
} // namespace detail

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
extern const EnumNames formBorderStyleNames;

enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
using enum TPosition;
extern const EnumNames positionNames;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A top-level window with an optional main menu. Width and Height are the outer size (a frame of
// 4 pixels, a caption of 19 and a menu bar of 19 beyond the client area); the client size is what
// the window really gives its controls, the menu bar sitting above it.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    TIcon* Icon() { return &m_icon; }
    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu);
    int PixelsPerInch() const { return 96; }
    void SetPixelsPerInch(int) {}
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int height) { m_textHeight = height; }

    void SetVisible(bool visible) override;
    // Shows the form modelessly and activates it.
    void Show();
    // Asks OnClose; hides the form, or ends the application when it is the main form.
    void Close();
    // The control of this form that has, or last had, the focus; null before any had it.
    TWinControl* ActiveControl() const;
    // Called when the focus went to `control`, a control of this form: raises OnExit of the
    // previous active control and OnEnter of the new one.
    void focusMovedTo(TWinControl* control);
    void forgetActiveControl(const TWinControl* control);

    void AfterConstruction() override;
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TNotifyEvent OnPaint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    AccessibleRole accessibleRole() const override { return AccessibleRole::Window; }

    // The menu bar's height in the real window (0 without a menu).
    int menuBarHeight() const;
    // Called by the menu when its items change.
    void menuChanged();

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    TPoint clientOffset() const override;
    TSize nonClientExtent() const override;
    void paintNonClient(win::Painter&) override {}
    void applyGeometry() override;
    LONG hitTestAt(TPoint) override { return HTCLIENT; }
    void TextChanged() override;

    bool tabPressed(bool forward) override;
    void closeRequested() override { Close(); }
    void clientResized(int width, int height) override;
    void windowMoved(int left, int top) override;
    void activated(bool active) override;

private:
    void placeOnScreen();

    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    TPosition m_position = poDesigned;
    TIcon m_icon;
    TMainMenu* m_menu = nullptr;
    TWinControl* m_activeControl = nullptr;
    int m_textHeight = 16;
    bool m_destroyRaised = false;
    bool m_placed = false;
    bool m_syncingGeometry = false;
};

// The screen object: the application-wide cursor, the screen's size, and the pace at which
// controls show what changed (ScreenPacing).
class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    TCursor Cursor() const { return m_cursor; }
    // crDefault restores each control's own cursor; any other cursor overrides them all.
    void SetCursor(TCursor cursor);
    int Width() const;
    int Height() const;

private:
    friend detail::ScreenPacing* detail::screenPacing();

    TCursor m_cursor = crDefault;
    std::unique_ptr<detail::ScreenPacing> m_pacing;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title);
    void Initialize() {}

    // Creates a form owned by the application; the first one becomes the main form.
    template <class T>
    void CreateForm(T*& reference) {
        auto* form = new T(this);
        reference = form;
        if (!m_mainForm)
            m_mainForm = form;
        form->AfterConstruction();
    }
    TForm* MainForm() const { return m_mainForm; }

    // Shows the main form and runs the message loop until Terminate; returns the exit code.
    int Run();
    // Handles every pending event, then returns. Mouse releases, paints and posted messages
    // are delivered from inside it, so a handler may loop on it.
    void ProcessMessages();
    // Handles the pending events; when there are none, waits for the next one, at most
    // `timeout`, and handles it. A loop that has nothing to do meanwhile waits here, idle.
    void HandleMessage(std::chrono::milliseconds timeout);
    // The desktop's press-and-hold delay: how long a press lasts before it is held rather than
    // part of a click.
    std::chrono::milliseconds pressAndHoldDelay() const;
    // Ends the message loop with `exitCode`; takes effect when control returns to it.
    void Terminate(int exitCode = 0);
    bool Terminated() const { return m_terminated; }

    // Shows the current exception (call from a catch block) in the standard error box.
    void HandleException(TObject* sender = nullptr);
    // The standard error box: stop icon, the title as caption, the message with a full stop.
    void ShowException(const std::exception& error);
    // A modal message box with the given caption and MB_* flags; returns the button pressed.
    int MessageBox(const std::string& text, const std::string& caption, UINT flags = MB_OK);

private:
    std::string m_title;
    TForm* m_mainForm = nullptr;
    bool m_terminated = false;
    int m_exitCode = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// Installs `widgetSet` for the process and owns it, and the global Application, Screen and
// Printer objects, for its lifetime.
class ApplicationScope {
public:
    explicit ApplicationScope(std::unique_ptr<WidgetSet> widgetSet);
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

private:
    std::unique_ptr<WidgetSet> m_widgetSet;
    win::Desktop* m_previous;
};

// Runs `action`, showing an exception that escapes it in the standard error box. Every entry
// from the event loop into program code (events, messages, timers, menus) goes through it.
void guarded(const std::function<void()>& action);

} // namespace vcl
