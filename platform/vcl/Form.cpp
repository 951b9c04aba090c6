// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

namespace {
// Keeps a top-level form and its native window in step. The form's bounds are outer sizes, while
// the native window is given and reports client sizes, so the frame, caption and menu extent is
// added or left out at each crossing. A shared flag marks a geometry change in progress, so that
// the change is not echoed back. Showing creates the handles, applies the geometry and places the
// form before the window appears. Closing, focus and activation are turned into the form's events.
constexpr int kCaptionHeight = 19;
// Nominal heights, used only for the outer size; menuBarHeight() asks the native window for the
// height its bar really has.
constexpr int kMenuHeight = 19;
} // namespace

TForm::TForm(TComponent* owner)
    : TWinControl(owner, WindowKind::TopLevel) {
    SetBounds(0, 0, 435, 300);
}

TForm::~TForm() {
    if (m_menu)
        m_menu->attach(nullptr);
}

void TForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    if (OnCreate)
        OnCreate(this);
}

// The flag is set before the handler runs, so OnDestroy is raised once even if this is entered
// again.
void TForm::BeforeDestruction() {
    if (!m_destroyRaised) {
        m_destroyRaised = true;
        if (OnDestroy)
            guarded([&] { OnDestroy(this); });
    }
    TWinControl::BeforeDestruction();
}

void TForm::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style &= ~WS_CHILD;
    params.Style |= WS_CAPTION;
    if (m_borderStyle == TFormBorderStyle::bsSizeable)
        params.Style |= WS_THICKFRAME;
    else if (m_borderStyle == TFormBorderStyle::bsDialog)
        params.ExStyle |= WS_EX_DLGMODALFRAME;
    else if (m_borderStyle == TFormBorderStyle::bsSingle)
        params.Style |= WS_BORDER;
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == m_borderStyle)
        return;
    // The client size stays; the outer size follows the new frame.
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    m_borderStyle = style;
    const TSize extent = nonClientExtent();
    SetBounds(Left(), Top(), cw + extent.cx, ch + extent.cy);
    RecreateWnd();
}

// What the outer size has beyond the client size. With a sizeable frame of 4 pixels and a menu
// this gives 2 * 4 = 8 across and 8 + 19 + 19 = 46 down.
TSize TForm::nonClientExtent() const {
    int frame = 0;
    switch (m_borderStyle) {
    case TFormBorderStyle::bsSizeable:
        frame = GetSystemMetrics(SM_CXFRAME);
        break;
    case TFormBorderStyle::bsDialog:
        frame = GetSystemMetrics(SM_CXDLGFRAME) + 1;
        break;
    case TFormBorderStyle::bsSingle:
        frame = GetSystemMetrics(SM_CXBORDER);
        break;
    case TFormBorderStyle::bsNone:
        break;
    }
    const int caption = m_borderStyle == TFormBorderStyle::bsNone ? 0 : kCaptionHeight;
    const int menu = m_menu ? kMenuHeight : 0;
    return {2 * frame, 2 * frame + caption + menu};
}

int TForm::menuBarHeight() const {
    return m_menu ? nativeWindow().menuBarHeight() : 0;
}

TPoint TForm::clientOffset() const {
    return {0, menuBarHeight()};
}

// Sends the position with the client size, not the outer size: a form at 100, 50 with a 400 by 250
// client area gives {100, 50, 500, 300}. While the flag is set, clientResized() and windowMoved()
// ignore what the native window reports.
void TForm::applyGeometry() {
    if (m_syncingGeometry)
        return;
    m_syncingGeometry = true;
    nativeWindow().setGeometry({Left(), Top(), Left() + ClientWidth(), Top() + ClientHeight()});
    m_syncingGeometry = false;
    placeChildren();
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == m_menu)
        return;
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    if (m_menu)
        m_menu->attach(nullptr);
    nativeWindow().removeMenuBar();
    m_menu = menu;
    if (m_menu) {
        // The bar starts empty; menuChanged() fills it with the menu's top-level items.
        nativeWindow().setMenuBar({});
        m_menu->attach(this);
    }
    // m_menu must already be the new menu here, because nonClientExtent() counts the menu height
    // from it.
    const TSize extent = nonClientExtent();
    SetBounds(Left(), Top(), cw + extent.cx, ch + extent.cy);
    applyGeometry();
    Invalidate();
}

void TForm::menuChanged() {
    if (m_menu) {
        std::vector<WSMenuItem*> items;
        for (int i = 0; i < m_menu->Items()->Count(); ++i)
            items.push_back(&m_menu->Items()->Items(i)->native());
        nativeWindow().setMenuBar(items);
    }
    // The bar's height may have changed, and the children are placed below it.
    applyGeometry();
}

void TForm::TextChanged() {
    nativeWindow().setTitle(Caption());
}

void TForm::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(TBrushStyle::bsSolid);
    Canvas()->FillRect(ClientRect());
    if (OnPaint)
        OnPaint(this);
}

// Runs its body once, so a form hidden and shown again stays where the user moved it. Centring a
// width of 435 in 1920 available pixels puts it 742 from the left of that area.
void TForm::placeOnScreen() {
    if (m_placed)
        return;
    m_placed = true;
    if (m_position == poScreenCenter) {
        const win::Desktop::Screen screen = widgetSet().screen();
        SetBounds(screen.availableLeft + (screen.availableWidth - Width()) / 2,
                  screen.availableTop + (screen.availableHeight - Height()) / 2, Width(), Height());
    }
    applyGeometry();
}

void TForm::Show() {
    SetVisible(true);
    nativeWindow().activate();
}

void TForm::SetVisible(bool visible) {
    if (!visible) {
        TWinControl::SetVisible(false);
        nativeWindow().setVisible(false);
        return;
    }
    TWinControl::SetVisible(true);
    // Handles, geometry and placement come before the native window is shown, so it does not first
    // appear in the wrong place.
    createHandleTree();
    nativeWindow().setIcon(m_icon);
    applyGeometry();
    placeOnScreen();
    nativeWindow().setVisible(true);
}

TWinControl* TForm::ActiveControl() const {
    return m_activeControl;
}

void TForm::focusMovedTo(TWinControl* control) {
    TWinControl* previous = ActiveControl();
    if (control == previous)
        return;
    // Set before the events, so that both handlers see the new active control. `control` must not
    // be null.
    m_activeControl = control;
    if (previous)
        guarded([&] { previous->DoExit(); });
    guarded([&] { control->DoEnter(); });
}

void TForm::forgetActiveControl(const TWinControl* control) {
    if (m_activeControl == control)
        m_activeControl = nullptr;
}

// OnClose may change the proposed action, and caNone keeps the form open. For the main form every
// other action ends the application.
void TForm::Close() {
    const bool main = Application && Application->MainForm() == this;
    TCloseAction action = main ? caFree : caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (main) {
        Application->Terminate(0);
        return;
    }
    if (action == caHide || action == caFree)
        SetVisible(false);
}

bool TForm::tabPressed(bool forward) {
    return SelectNext(ActiveControl(), forward, true);
}

// The native size is a client size, so the extent is added: with a 4 pixel sizeable frame and no
// menu, 600 by 400 becomes 608 by 427. The flag keeps applyGeometry() from sending it back.
void TForm::clientResized(int width, int height) {
    if (m_syncingGeometry || (width == ClientWidth() && height == ClientHeight()))
        return;
    const TSize extent = nonClientExtent();
    m_syncingGeometry = true;
    SetBounds(Left(), Top(), width + extent.cx, height + extent.cy);
    m_syncingGeometry = false;
}

void TForm::windowMoved(int left, int top) {
    if (m_syncingGeometry)
        return;
    m_syncingGeometry = true;
    SetBounds(left, top, Width(), Height());
    m_syncingGeometry = false;
}

void TForm::activated(bool active) {
    if (active) {
        // The active window realises its palette first.
        if (HandleAllocated())
            Perform(WM_QUERYNEWPALETTE, 0, 0);
        if (OnActivate)
            OnActivate(this);
    } else if (OnDeactivate) {
        OnDeactivate(this);
    }
}

} // namespace vcl
