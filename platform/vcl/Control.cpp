// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScreenPacing.h"
#include "platform/vcl/SurfaceDeviceContext.h"
#include "platform/vcl/ValueRollback.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

TControl::TControl(TComponent* owner, WindowKind kind)
    : TComponent(owner)
    , m_window(widgetSet().createWindow(kind, *this, *this))
    , m_dc(std::make_unique<detail::SurfaceDeviceContext>(*this))
    , m_canvas(std::make_unique<TCanvas>(m_dc.get())) {
    // Each change to the control's own font ends its following of the parent, then passes the font
    // on to the canvas and the window. parentFontChanged relies on this path and sets the flag
    // again afterwards.
    m_font.OnChange = [this](TObject*) {
        m_parentFont = false;
        m_canvas->Font()->Assign(m_font);
        m_window->setFont(m_font);
        FontChanged();
    };
}

TControl::~TControl() {
    // The parent and the pacing object hold references to this control, so both let go of it
    // first. The window is released explicitly while the control's other members still exist.
    if (m_parent)
        m_parent->removeControl(this);
    if (detail::ScreenPacing* pacing = detail::screenPacing())
        pacing->forget(*this);
    m_window.reset();
}

void TControl::SetParentComponent(TComponent* parent) {
    // A parent that cannot hold controls is ignored, and the control keeps the parent it has.
    if (auto* p = dynamic_cast<TWinControl*>(parent))
        SetParent(p);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == m_parent)
        return;
    if (parent == this)
        throw EInvalidOperation("A control cannot be its own parent");
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = nullptr;
    if (!parent) {
        // m_visible is left alone, so a control shown under its old parent appears again when it
        // gets a new one.
        m_window->setVisible(false);
        m_window->setParent(nullptr);
        return;
    }
    parent->insertControl(this);
    // Set before the steps below because parentFontChanged, parentColorChanged and applyGeometry
    // return at once without a parent.
    m_parent = parent;
    m_window->setParent(parent->m_window.get());
    if (m_parentFont)
        parentFontChanged();
    if (m_parentColor)
        parentColorChanged();
    applyGeometry();
    m_window->setVisible(m_visible);
    // A parent that already has its handle will not create the tree again for a late arrival, so
    // the new child's part is created here.
    if (auto* self = dynamic_cast<TWinControl*>(this); self && parent->HandleAllocated())
        self->createHandleTree();
    parent->AlignControls(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    const bool moved = left != m_left || top != m_top;
    const bool sized = width != m_width || height != m_height;
    if (!moved && !sized)
        return;
    // The fields are stored first because resizeSurface and applyGeometry read them. A mere move
    // keeps the surface and its picture.
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    if (sized)
        resizeSurface();
    applyGeometry();
    boundsChanged(moved, sized);
    // A control without alignment takes no part in the parent's layout here, so only an aligned
    // one asks for a new arrangement.
    if (m_parent && m_align != alNone)
        m_parent->AlignControls(this);
}

void TControl::boundsChanged(bool, bool sized) {
    if (sized)
        Resize();
}

void TControl::applyGeometry() {
    if (!m_parent)
        return;
    // Left and Top count from the parent's client area, while the window is placed from the
    // parent's window corner. With an offset of (4, 23), a 75 by 25 control at (10, 5) gets the
    // rectangle 14, 28, 89, 53.
    const TPoint origin = m_parent->clientOffset();
    m_window->setGeometry({origin.X + m_left, origin.Y + m_top, origin.X + m_left + m_width,
                           origin.Y + m_top + m_height});
}

int TControl::ClientWidth() const {
    // A control smaller than its frame has a client width of zero, not a negative one.
    return std::max(0, m_width - nonClientExtent().cx);
}

int TControl::ClientHeight() const {
    return std::max(0, m_height - nonClientExtent().cy);
}

void TControl::SetClientWidth(int width) {
    // The frame's share is the present difference between full and client width: at 200 wide with
    // 192 inside, asking for 300 sets 308.
    SetWidth(width + (m_width - ClientWidth()));
}

void TControl::SetClientHeight(int height) {
    SetHeight(height + (m_height - ClientHeight()));
}

TPoint TControl::ClientOrigin() const {
    return m_window->toScreen(clientOffset());
}

TPoint TControl::ClientToScreen(TPoint client) const {
    const TPoint origin = ClientOrigin();
    return {client.X + origin.X, client.Y + origin.Y};
}

void TControl::SetAlign(TAlign align) {
    if (align == m_align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->AlignControls(this);
}

void TControl::SetVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Without a parent the wish is only recorded; SetParent applies it to the window later.
    if (m_parent)
        m_window->setVisible(visible);
    VisibleChanged();
    if (m_parent)
        m_parent->AlignControls(this);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_window->setEnabled(enabled);
    EnabledChanged();
}

void TControl::SetColor(TColor color) {
    // Setting a colour stops the control from following its parent, even when the colour is the
    // one it already has.
    m_parentColor = false;
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void TControl::SetParentColor(bool parentColor) {
    m_parentColor = parentColor;
    if (parentColor)
        parentColorChanged();
}

// Takes the parent's colour and, through applyColor, hands it down to the children that follow
// this control, and so on down the tree.
void TControl::parentColorChanged() {
    if (!m_parent)
        return;
    m_color = m_parent->m_color;
    m_parentColor = true;
    applyColor();
}

void TControl::applyColor() {
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->m_controls)
            if (child->m_parentColor)
                child->parentColorChanged();
    // Runs after the following children have taken the new colour.
    ColorChanged();
}

// Turning this off keeps the font as it is; turning it on copies the parent's font at once, or at
// the next SetParent if there is no parent yet.
void TControl::SetParentFont(bool parentFont) {
    m_parentFont = parentFont;
    if (parentFont)
        parentFontChanged();
}

void TControl::parentFontChanged() {
    if (!m_parent)
        return;
    m_font.Assign(m_parent->m_font);
    // Assign reported a change and cleared the flag: this font still follows the parent.
    m_parentFont = true;
    // Children are updated only after this font has its new value, since each copies it from here.
    // Those with a font of their own are skipped, along with everything below them.
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->m_controls)
            if (child->m_parentFont)
                child->parentFontChanged();
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    TextChanged();
}

void TControl::SetCursor(TCursor cursor) {
    m_cursor = cursor;
}

void TControl::SetHint(const std::string& hint) {
    m_hint = hint;
    // The hint is stored even while hints are off, since accessibleName and accessibleDescription
    // use it too.
    m_window->setToolTip(m_showHint ? hint : std::string());
}

void TControl::SetShowHint(bool showHint) {
    m_showHint = showHint;
    // Passing the stored hint through SetHint again shows or clears the tool tip to match the new
    // flag.
    SetHint(m_hint);
}

void TControl::Invalidate() {
    // Only marks the picture as stale; the drawing waits until the window paints and
    // windowPainting finds the flag set.
    m_needsPaint = true;
    showChanged({0, 0, m_width, m_height});
}

void TControl::showChanged(const TRect& windowArea) {
    if (detail::ScreenPacing* pacing = detail::screenPacing())
        pacing->show(*this, windowArea);
    else
        showNow(windowArea);
}

void TControl::showNow(const TRect& windowArea) {
    m_window->invalidate(windowArea);
}

void TControl::Update() {
    // Repaints at once only if a paint is pending and the window is showing; otherwise the flag
    // stays set for a later paint.
    if (m_needsPaint && m_window->showing())
        m_window->repaintNow();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::resizeSurface() {
    const win::ImageFormat format =
        transparentSurface() ? win::ImageFormat::Argb32Premultiplied : win::ImageFormat::Rgb32;
    // A transparent surface starts as zero, which is fully clear, and others start in the
    // control's colour. The old pixels are copied over that, and Invalidate asks for a proper
    // repaint.
    win::Image next(m_width, m_height, format, transparentSurface() ? 0 : toArgb(m_color));
    next.copyFrom(m_surface);
    m_surface = std::move(next);
    Invalidate();
}

void TControl::setSurfaceTransparent(bool transparent) {
    m_window->setTransparent(transparent);
    // Dropping the old surface keeps resizeSurface from copying pixels of the former kind into the
    // new one.
    m_surface = win::Image();
    resizeSurface();
}

void TControl::runPaintCycle() {
    // Cleared before painting, so that an Invalidate from a paint handler sets it again and leads
    // to another cycle.
    m_needsPaint = false;
    if (m_surface.isNull())
        return;
    // Makes surfaceDrawn hold back its partial updates during the cycle. The old value returns
    // when the scope ends, also if a handler throws.
    const detail::ValueRollback inPaintCycle(m_inPaintCycle, true);
    // Without this, what was drawn in the last cycle would remain wherever the new one leaves the
    // surface clear.
    if (transparentSurface())
        m_surface.fill(0);
    win::paintImage(m_surface, m_surface.rect(), {0, 0},
                    [&](win::Painter& painter) { paintNonClient(painter); });
    // The frame is drawn first, then the client area through the message path, so that WndProc and
    // WMPaint take part as for other messages.
    Perform(WM_PAINT, 0, 0);
}

void TControl::accessibleNameChanged() {
    m_window->announceName();
}

void TControl::accessibleValueChanged() {
    m_window->announceValue();
}

void TControl::windowPainting() {
    // With no pending request the surface still holds a valid picture, so the paint handlers need
    // not run.
    if (m_needsPaint)
        runPaintCycle();
}

void TControl::surfaceDrawn(const win::Rect& windowRect) {
    // Inside the paint cycle the whole surface is shown when the cycle ends.
    if (!m_inPaintCycle)
        showChanged({windowRect.left(), windowRect.top(), windowRect.right(), windowRect.bottom()});
}

// The message is handled before this returns: it goes straight to WndProc without a queue, and the
// result is what the handlers left in the record.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage message;
    message.Msg = static_cast<std::uint16_t>(msg);
    message.WParam = wParam;
    message.LParam = lParam;
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    Dispatch(message);
}

namespace {
template <class View, class Control, class Handler>
void dispatchAs(TMessage& message, Control& control, Handler handler) {
    // The handler works on a typed copy of the record. Packing it back afterwards is what carries
    // its result and changed fields to the caller.
    View view = messageView<View>(message);
    (control.*handler)(view);
    message = messageRecord(view);
}

// A handler that leaves the message to the default window procedure: the view goes there as the
// general record and takes its result back.
template <class View>
void defaultHandling(TControl& control, View& message) {
    TMessage m = messageRecord(message);
    control.DefaultHandler(m);
    message = messageView<View>(m);
}
} // namespace

// Size, move, paint and hit-test messages go through typed views, while dropped files and the left
// button use the general record. Other messages fall to DefaultHandler, which answers 0.
void TControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_SIZE:
        dispatchAs<TWMSize>(message, *this, &TControl::WMSize);
        break;
    case WM_MOVE:
        dispatchAs<TWMMove>(message, *this, &TControl::WMMove);
        break;
    case WM_PAINT:
        dispatchAs<TWMPaint>(message, *this, &TControl::WMPaint);
        break;
    case WM_NCHITTEST:
        dispatchAs<TWMNCHitTest>(message, *this, &TControl::WMNCHitTest);
        break;
    case WM_DROPFILES:
        WMDropFiles(message);
        break;
    case WM_LBUTTONDOWN:
        WMLButtonDown(message);
        break;
    case WM_LBUTTONUP:
        WMLButtonUp(message);
        break;
    default:
        DefaultHandler(message);
        break;
    }
}

void TControl::DefaultHandler(TMessage& message) {
    message.Result = 0;
}

void TControl::WMSize(TWMSize& message) {
    defaultHandling(*this, message);
}

void TControl::WMMove(TWMMove& message) {
    defaultHandling(*this, message);
}

void TControl::WMPaint(TWMPaint& message) {
    // Paint does the whole work, so unlike the size and move handlers this one does not go on to
    // DefaultHandler.
    Paint();
    message.Result = 0;
}

void TControl::WMNCHitTest(TWMNCHitTest& message) {
    defaultHandling(*this, message);
}

void TControl::WMDropFiles(TMessage& message) {
    DefaultHandler(message);
}

std::string StripHotkey(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // An ampersand is skipped and the character after it is kept whatever it is, so a doubled
        // one yields a single one. "&Save && exit" becomes "Save & exit", and a lone one at the
        // end is dropped.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == '&')
            continue;
        out += caption[i];
    }
    return out;
}

namespace {
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // Text of nothing but spaces, or none at all, counts as empty, which lets the callers fall
    // back to the hint.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

std::string TControl::accessibleName() const {
    const std::string caption = trimmed(StripHotkey(m_caption));
    // A control without a readable caption, such as one with only a picture, is named by its hint.
    return caption.empty() ? m_hint : caption;
}

std::string TControl::accessibleDescription() const {
    // The hint serves as description only when the caption gives the name; otherwise it is already
    // the name and would be announced twice.
    return trimmed(StripHotkey(m_caption)).empty() ? std::string() : m_hint;
}

HWND TControl::windowHandle() const {
    // The question passes up the chain of parents until a class that overrides this answers; a
    // control outside such a chain has none.
    return m_parent ? m_parent->windowHandle() : HWND_NONE;
}

LONG TControl::hitTestAt(TPoint p) {
    // The far edges are exclusive: in a control 75 wide, X = 74 is inside and X = 75 is not.
    return p.X >= 0 && p.Y >= 0 && p.X < m_width && p.Y < m_height ? HTCLIENT : HTNOWHERE;
}

void TControl::Click() {
    // An event with no handler assigned is skipped, here and in the event methods below. An
    // override that does not call this base version raises no event.
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::Resize() {
    if (OnResize)
        OnResize(this);
}

} // namespace vcl
