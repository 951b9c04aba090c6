// SPDX-License-Identifier: GPL-3.0-or-later
// Controls: the visual components. TControl has bounds, alignment, visibility, colour, font,
// caption, a canvas over a persistent surface, mouse events and a message dispatch; TWinControl
// adds a window handle, children, creation parameters, the non-client frame and focus.
//
// Each control owns one native window of the widget set (WSControls.h), made with the control and
// shown inside its parent's. Window handles (HWND) are allocated when first needed: Handle(),
// showing the form, or parenting into a control that has one. Bounds are the control's own:
// Left/Top in the parent's client coordinates, Width/Height the outer size; the toolkit places the
// native windows itself. Everything here runs on the user-interface thread.
//
// Drawing: the surface is an image of the control's size. Drawing through Canvas()->Handle()
// outside a paint cycle goes into the surface and is shown without erasing, at the next pass of
// the event loop, or at the screen's next frame when something was shown less than a frame ago
// (so that a loop drawing faster than the screen refreshes pays for the screen's rate only).
// Invalidate and a size change run the paint cycle (WM_PAINT: Paint(), then whatever a subclass
// adds after the inherited handling) before the surface is shown again, at the same pace;
// Repaint and Update run it at once.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Properties.h"
#include "platform/vcl/WSControls.h"
#include "platform/win/WindowRegistry.h"
#include "platform/win/winuser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

class TControl;
class TWinControl;
namespace detail {
class ScreenPacing;
class SurfaceDeviceContext;
} // namespace detail

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;
extern const EnumNames alignNames;
extern const EnumNames alignmentNames;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;

enum class TDragMode { dmManual, dmAutomatic };
using enum TDragMode;
extern const EnumNames dragModeNames;

// What assistive technology is told a control is, and what it may ask the control to do.
enum class AccessibleRole { Client, Window, Grouping, PushButton, SpinBox, StaticText };
enum class AccessibleAction { Press, Increase, Decrease };
// The value of a control that has one (a spin edit), with its range and step.
struct AccessibleValue {
    std::int32_t value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
};

// The caption without its accelerator marks: "&x" shows x, "&&" shows one "&".
std::string StripHotkey(std::string_view caption);

// What a window is made with: CreateParams fills it before the handle is created.
struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = HWND_NONE;
};

class TControl : public TComponent, private WSWindowEvents {
public:
    explicit TControl(TComponent* owner)
        : TControl(owner, WindowKind::Child) {}
    ~TControl() override;

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);
    void SetParentComponent(TComponent* parent) override;

    int Left() const { return m_left; }
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    int Top() const { return m_top; }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }
    int Width() const { return m_width; }
    void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    int Height() const { return m_height; }
    void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {m_left, m_top, m_left + m_width, m_top + m_height}; }

    // The client area: the window less its non-client frame (and a form's menu bar).
    int ClientWidth() const;
    void SetClientWidth(int width);
    int ClientHeight() const;
    void SetClientHeight(int height);
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    // Screen position of the client area's origin.
    TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint client) const;

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool parentColor);

    TFont* Font() { return &m_font; }
    const TFont* Font() const { return &m_font; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    const std::string& Text() const { return m_caption; }
    void SetText(const std::string& text) { SetCaption(text); }

    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);

    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool parentShowHint) { m_parentShowHint = parentShowHint; }
    TCursor DragCursor() const { return m_dragCursor; }
    void SetDragCursor(TCursor cursor) { m_dragCursor = cursor; }
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }

    // Runs the paint cycle at the next pass of the event loop.
    void Invalidate();
    // Runs a pending paint cycle now.
    void Update();
    // Invalidate and Update.
    void Repaint();
    void Refresh() { Repaint(); }

    // The canvas over the control's client area; Handle() is its device context.
    TCanvas* Canvas() { return m_canvas.get(); }

    // Sends a message to the control's own handlers at once, without a window handle.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    // The control's window procedure: Dispatch by default.
    virtual void WndProc(TMessage& message);
    // Calls the handler of the message (WMSize, WMPaint ...) or DefaultHandler.
    virtual void Dispatch(TMessage& message);
    // The default window procedure (default hit codes and the like).
    virtual void DefaultHandler(TMessage& message);

    // The window handle that messages of this control reach: its own for windowed controls,
    // the parent's for the others; HWND_NONE when none exists.
    virtual HWND windowHandle() const;

    // What assistive technology sees of the control. The name is the caption without its
    // accelerator marks or, when that is empty, the hint; the description is the hint when the
    // caption names the control. An action does what the user's own input for it does (a press
    // is a click posted to the control); a disabled control does none.
    virtual AccessibleRole accessibleRole() const { return AccessibleRole::Client; }
    virtual std::string accessibleName() const;
    virtual std::string accessibleDescription() const;
    virtual std::vector<AccessibleAction> accessibleActions() const { return {}; }
    virtual void doAccessibleAction(AccessibleAction) {}
    virtual std::optional<AccessibleValue> accessibleValue() const { return std::nullopt; }
    virtual void setAccessibleValue(std::int32_t) {}

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

    // The control's native window; for the toolkit's widget set.
    WSWindow& nativeWindow() const { return *m_window; }
    // The surface of the whole window, frame included.
    const win::Image& surface() const { return m_surface; }

protected:
    TControl(TComponent* owner, WindowKind kind);

    virtual void WMSize(TWMSize& message);
    virtual void WMMove(TWMMove& message);
    virtual void WMPaint(TWMPaint& message);
    virtual void WMNCHitTest(TWMNCHitTest& message);
    virtual void WMDropFiles(TMessage& message);
    // WM_LBUTTONDOWN and WM_LBUTTONUP in the client area, as a posted click (wParam: the MK_ keys,
    // lParam: the client position): what the mouse's own left button does there.
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);

    // Tells assistive technology that the name changed, once it has stayed the same for a moment:
    // a readout that runs while a movie plays is announced when it stops.
    void accessibleNameChanged();
    void accessibleValueChanged();

    // Draws the client area into the canvas during the paint cycle.
    virtual void Paint() {}
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Resize();
    // After a change of caption, font, colour or enabled state.
    virtual void TextChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void EnabledChanged() { Invalidate(); }
    virtual void VisibleChanged() {}

    // Offset of the client area within the window, and the frame around it.
    virtual TPoint clientOffset() const { return {}; }
    // Width and height that the window has beyond its client area.
    virtual TSize nonClientExtent() const { return {}; }
    // Draws the non-client frame into the surface at the start of a paint cycle.
    virtual void paintNonClient(win::Painter&) {}
    // Whether the surface has an alpha channel that lets the parent show through.
    virtual bool transparentSurface() const { return false; }
    // Places the widget after the bounds changed.
    virtual void applyGeometry();
    // After SetBounds changed the bounds; windowed controls raise WM_MOVE and WM_SIZE.
    virtual void boundsChanged(bool moved, bool sized);
    // The hit code of a mouse position in window coordinates (HTCLIENT for the client area).
    virtual LONG hitTestAt(TPoint windowPos);
    void setSurfaceTransparent(bool transparent);

    // What the native window reports; controls that handle more of it override these.
    bool keyInput(const KeyInput&) override { return false; }
    void focusChanged(bool) override {}
    bool tabPressed(bool) override { return false; }
    void closeRequested() override {}
    void clientResized(int, int) override {}
    void windowMoved(int, int) override {}
    void activated(bool) override {}
    void editTextChanged() override {}
    void spinStepped(int) override {}

    bool m_mouseInside = false;

private:
    friend class TWinControl;
    friend class detail::SurfaceDeviceContext;
    friend class detail::ScreenPacing;

    void parentFontChanged();
    void parentColorChanged();
    // After the colour changed: passes it on to the children that take their parent's, then
    // ColorChanged.
    void applyColor();
    void resizeSurface();
    void runPaintCycle();
    void surfaceDrawn(const win::Rect& windowRect);
    // Shows that part of the window at the screen's pace (ScreenPacing), or at once.
    void showChanged(const TRect& windowArea);
    void showNow(const TRect& windowArea);
    void windowPainting() override;
    void mousePressed(const MouseInput& input) override;
    void mouseReleased(const MouseInput& input) override;
    void mouseMoved(const MouseInput& input) override;
    void mouseDoubleClicked(const MouseInput& input) override;
    void mouseInside(bool inside) override { m_mouseInside = inside; }
    // A press and a release of a mouse button in the client area, at client coordinates.
    void clientButtonDown(TMouseButton button, TShiftState shift, int x, int y);
    void clientButtonUp(TMouseButton button, TShiftState shift, bool lastButton, int x, int y);

    TWinControl* m_parent = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    TAlign m_align = alNone;
    // Where the parent's last alignment stacked this control among those of its alignment
    // (lower is nearer the edge); -1 until it has been aligned. Kept while hidden.
    int m_alignRank = -1;
    bool m_visible = true;
    bool m_enabled = true;
    TColor m_color = clBtnFace;
    bool m_parentColor = false;
    TFont m_font;
    bool m_parentFont = true;
    std::string m_caption;
    TCursor m_cursor = crDefault;
    std::string m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    TCursor m_dragCursor = crDrag;
    TDragMode m_dragMode = dmManual;

    std::unique_ptr<WSWindow> m_window;
    win::Image m_surface;
    bool m_needsPaint = true;
    bool m_inPaintCycle = false;
    std::unique_ptr<detail::SurfaceDeviceContext> m_dc;
    std::unique_ptr<TCanvas> m_canvas;

    // Mouse tracking: a press in the client area, or a drag of the window by its caption or
    // frame (the hit code says which).
    LONG m_dragHit = HTNOWHERE;
    TPoint m_dragStartGlobal;
    TRect m_dragStartBounds;
    bool m_clientPressed = false;
};

// A control without a window handle of its own (labels).
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner)
        : TWinControl(owner, WindowKind::Child) {}
    ~TWinControl() override;

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Controls(int index) const { return m_controls.at(index); }
    std::vector<TComponent*> GetChildren() const override;

    // The window handle, created (with its parents') when it does not exist yet.
    HWND Handle();
    bool HandleAllocated() const { return m_handle != HWND_NONE; }
    void HandleNeeded() { Handle(); }
    HWND windowHandle() const override { return m_handle; }
    // Destroys the window and makes it again with freshly computed creation parameters.
    void RecreateWnd();
    // The style bits the current window was made with.
    DWORD windowStyle() const { return m_style; }
    DWORD windowExStyle() const { return m_exStyle; }

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);

    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool ctl3D);
    bool ParentCtl3D() const { return m_parentCtl3D; }
    void SetParentCtl3D(bool parentCtl3D);

    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();

    // The windowed descendants in tab order: each child (by TabOrder) followed by its own.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The control after (or before) `current` in the tab order list, round the end, that can
    // take the focus, is a tab stop when `checkTabStop` and a direct child when `checkParent`;
    // null when there is none. Without `current` the search starts from the end.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                 bool checkParent) const;
    // Focuses the control FindNextControl finds, as Tab does (an edit selects its text); false
    // when there is none.
    bool SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    // Places the aligned children by their alignment, in the area AdjustClientRect leaves.
    void Realign() { AlignControls(nullptr); }
    void DisableAlign() { ++m_alignDisabled; }
    void EnableAlign();

    void BeginLoading() override;
    void Loaded() override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    TWinControl(TComponent* owner, WindowKind kind);

    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // The area aligned children share: the client rectangle less the border width.
    virtual void AdjustClientRect(TRect& rect) const;
    virtual void AlignControls(TControl* changed);

    void WMSize(TWMSize& message) override;
    void DefaultHandler(TMessage& message) override;

    TPoint clientOffset() const override;
    TSize nonClientExtent() const override;
    void paintNonClient(win::Painter& painter) override;
    void boundsChanged(bool moved, bool sized) override;
    LONG hitTestAt(TPoint windowPos) override;
    // Width of the frame that the window's styles give.
    int frameWidth() const;
    // The focus came to this control from another control of its form, or left it for one;
    // raise OnEnter and OnExit.
    virtual void DoEnter();
    virtual void DoExit();
    // Creates the handles of this control and its windowed descendants.
    void createHandleTree();
    // Places the children's widgets after the client area moved.
    void placeChildren();

private:
    friend class TControl;
    friend class TForm;
    class WindowEntry final : public win::Window {
    public:
        explicit WindowEntry(TWinControl& control)
            : m_control(control) {}
        LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
        bool isTopLevel() const override;
        win::DeviceContext* deviceContext() override;
        void acceptFiles(bool accept) override;

    private:
        TWinControl& m_control;
    };

    void insertControl(TControl* control);
    void removeControl(TControl* control);
    void destroyHandle();
    void rankAligned(const std::vector<std::pair<TControl*, std::size_t>>& sorted);

    std::vector<TControl*> m_controls;
    WindowEntry m_entry{*this};
    HWND m_handle = HWND_NONE;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    int m_borderWidth = 0;
    int m_tabOrder = -1;
    bool m_tabStop = false;
    bool m_ctl3D = true;
    bool m_parentCtl3D = true;
    int m_alignDisabled = 0;
    int m_nextAlignRank = 0;
    bool m_aligning = false;
    bool m_alignPending = false;
};

} // namespace vcl
