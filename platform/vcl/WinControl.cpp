// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SurfaceDeviceContext.h"
#include "platform/vcl/ValueRollback.h"

#include <algorithm>

namespace vcl {

TWinControl::TWinControl(TComponent* owner, WindowKind kind)
    : TControl(owner, kind) {}

TWinControl::~TWinControl() {
    // The desktop moves the focus away while it destroys the windows; this control must not hear
    // of it.
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TForm*>(p))
            form->forgetActiveControl(this);
    // Child controls go with their parent, whoever owns them; nothing is re-aligned meanwhile.
    ++m_alignDisabled;
    while (!m_controls.empty()) {
        TControl* last = m_controls.back();
        last->BeforeDestruction();
        delete last;
    }
    destroyHandle();
}

std::vector<TComponent*> TWinControl::GetChildren() const {
    std::vector<TComponent*> children;
    for (TControl* c : m_controls)
        if (c->Owner() == Owner() || c->Owner() == this)
            children.push_back(c);
    return children;
}

void TWinControl::insertControl(TControl* control) {
    m_controls.push_back(control);
}

void TWinControl::removeControl(TControl* control) {
    std::erase(m_controls, control);
    control->m_alignRank = -1;
    if (control->m_align != alNone && control->m_visible)
        Realign();
}

HWND TWinControl::Handle() {
    if (m_handle == HWND_NONE) {
        if (Parent())
            Parent()->Handle();
        if (m_handle == HWND_NONE)
            CreateWnd();
    }
    return m_handle;
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = Caption();
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (Parent())
        params.Style |= WS_CHILD;
    if (Visible())
        params.Style |= WS_VISIBLE;
    if (!Enabled())
        params.Style |= WS_DISABLED;
    if (m_tabStop)
        params.Style |= WS_TABSTOP;
    params.ExStyle = 0;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    params.WndParent = Parent() ? Parent()->windowHandle() : HWND_NONE;
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    m_style = params.Style;
    m_exStyle = params.ExStyle;
    m_handle = win::registerWindow(m_entry);
    // A window made again takes dropped files only when its creation parameters say so.
    nativeWindow().acceptFileDrops((m_exStyle & WS_EX_ACCEPTFILES) != 0);
    // The frame may differ from the last window's: children move with the client area.
    applyGeometry();
    placeChildren();
    Invalidate();
    Perform(WM_MOVE, 0, MAKELONG(Left(), Top()));
    Perform(WM_SIZE, SIZE_RESTORED, MAKELONG(ClientWidth(), ClientHeight()));
}

void TWinControl::DestroyWnd() {
    destroyHandle();
}

void TWinControl::destroyHandle() {
    if (m_handle == HWND_NONE)
        return;
    win::unregisterWindow(m_handle);
    m_handle = HWND_NONE;
}

void TWinControl::RecreateWnd() {
    if (!HandleAllocated())
        return;
    DestroyWnd();
    CreateWnd();
}

void TWinControl::createHandleTree() {
    Handle();
    for (TControl* c : m_controls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->createHandleTree();
}

LRESULT TWinControl::WindowEntry::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window procedure: an exception from a handler of a sent or posted message is shown in
    // the error box and the message answers 0. Perform, a direct call, lets it through.
    LRESULT result = 0;
    guarded([&] { result = m_control.Perform(msg, wParam, lParam); });
    return result;
}

bool TWinControl::WindowEntry::isTopLevel() const {
    return m_control.Parent() == nullptr;
}

win::DeviceContext* TWinControl::WindowEntry::deviceContext() {
    return m_control.Canvas()->Handle();
}

void TWinControl::WindowEntry::acceptFiles(bool accept) {
    m_control.m_exStyle =
        accept ? m_control.m_exStyle | WS_EX_ACCEPTFILES : m_control.m_exStyle & ~WS_EX_ACCEPTFILES;
    m_control.nativeWindow().acceptFileDrops(accept);
}

void TWinControl::SetBorderWidth(int width) {
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    Realign();
    Invalidate();
}

void TWinControl::SetTabOrder(int order) {
    m_tabOrder = order;
}

void TWinControl::SetTabStop(bool tabStop) {
    m_tabStop = tabStop;
    nativeWindow().setFocusPolicy(tabStop ? FocusPolicy::TabAndClick : FocusPolicy::Click);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    std::vector<TWinControl*> children;
    for (TControl* c : m_controls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            children.push_back(w);
    // Controls without a tab order (-1) come last, in the order they were made.
    std::stable_sort(
        children.begin(), children.end(), [](const TWinControl* a, const TWinControl* b) {
            return static_cast<unsigned>(a->m_tabOrder) < static_cast<unsigned>(b->m_tabOrder);
        });
    for (TWinControl* child : children) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    // Without a current control the search starts at the first (or the last) one.
    const std::ptrdiff_t start = found != list.end() ? found - list.begin() : goForward ? n - 1 : 0;
    std::ptrdiff_t i = start;
    do {
        i = (i + (goForward ? 1 : n - 1)) % n;
        TWinControl* candidate = list[static_cast<std::size_t>(i)];
        if (candidate->CanFocus() && (!checkTabStop || candidate->m_tabStop) &&
            (!checkParent || candidate->Parent() == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

bool TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
    if (!next)
        return false;
    // As a move by Tab, so that an edit selects its text on the way in.
    next->nativeWindow().setFocus(goForward ? FocusReason::Tab : FocusReason::Backtab);
    return true;
}

void TWinControl::SetCtl3D(bool ctl3D) {
    m_parentCtl3D = false;
    if (ctl3D == m_ctl3D)
        return;
    m_ctl3D = ctl3D;
    RecreateWnd();
    Invalidate();
}

void TWinControl::SetParentCtl3D(bool parentCtl3D) {
    m_parentCtl3D = parentCtl3D;
    if (parentCtl3D && Parent())
        m_ctl3D = Parent()->m_ctl3D;
}

bool TWinControl::Focused() const {
    return nativeWindow().hasFocus();
}

bool TWinControl::CanFocus() const {
    for (const TWinControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus() {
    nativeWindow().setFocus(FocusReason::Other);
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
}

void TWinControl::BeginLoading() {
    TControl::BeginLoading();
    DisableAlign();
}

void TWinControl::Loaded() {
    TControl::Loaded();
    EnableAlign();
}

void TWinControl::EnableAlign() {
    if (m_alignDisabled > 0 && --m_alignDisabled == 0 && m_alignPending)
        Realign();
}

void TWinControl::AdjustClientRect(TRect& rect) const {
    rect.Left += m_borderWidth;
    rect.Top += m_borderWidth;
    rect.Right -= m_borderWidth;
    rect.Bottom -= m_borderWidth;
}

namespace {

// Whether `a` goes before `b` among the controls of one alignment: nearer to that side first.
// A control shown again still has the bounds it had when it was hidden, which can tie with a
// control that moved into its place meanwhile; the order of the last alignment settles that, so
// a strip that is hidden and shown again returns to where it was. Controls never aligned yet
// come after those that were, in the parent's control order (top to bottom, left to right).
struct AlignKey {
    int edge;
    int rank;
    std::size_t index;
};

bool alignsBefore(const AlignKey& a, const AlignKey& b, bool lowFirst) {
    if (a.edge != b.edge)
        return lowFirst ? a.edge < b.edge : a.edge > b.edge;
    // An unranked control (-1) sorts after every ranked one.
    if (a.rank != b.rank)
        return static_cast<unsigned>(a.rank) < static_cast<unsigned>(b.rank);
    return lowFirst ? a.index < b.index : a.index > b.index;
}

int edgeOf(const TControl* c, TAlign align) {
    switch (align) {
    case alTop:
        return c->Top();
    case alBottom:
        return c->Top() + c->Height();
    case alLeft:
        return c->Left();
    case alRight:
        return c->Left() + c->Width();
    default:
        return 0;
    }
}

} // namespace

void TWinControl::AlignControls(TControl* /*changed*/) {
    if (m_alignDisabled > 0) {
        m_alignPending = true;
        return;
    }
    if (m_aligning)
        return;
    const detail::ValueRollback aligning(m_aligning, true);
    m_alignPending = false;

    TRect rect = ClientRect();
    AdjustClientRect(rect);
    for (const TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<std::pair<TControl*, std::size_t>> list;
        for (std::size_t i = 0; i < m_controls.size(); ++i)
            if (m_controls[i]->m_align == align && m_controls[i]->m_visible)
                list.emplace_back(m_controls[i], i);
        const bool lowFirst = align == alTop || align == alLeft;
        std::sort(list.begin(), list.end(), [align, lowFirst](const auto& a, const auto& b) {
            return alignsBefore({edgeOf(a.first, align), a.first->m_alignRank, a.second},
                                {edgeOf(b.first, align), b.first->m_alignRank, b.second}, lowFirst);
        });
        rankAligned(list);
        for (const auto& [c, index] : list) {
            const int w = c->m_width;
            const int h = c->m_height;
            switch (align) {
            case alTop:
                c->SetBounds(rect.Left, rect.Top, rect.width(), h);
                rect.Top += h;
                break;
            case alBottom:
                c->SetBounds(rect.Left, rect.Bottom - h, rect.width(), h);
                rect.Bottom -= h;
                break;
            case alLeft:
                c->SetBounds(rect.Left, rect.Top, w, rect.height());
                rect.Left += w;
                break;
            case alRight:
                c->SetBounds(rect.Right - w, rect.Top, w, rect.height());
                rect.Right -= w;
                break;
            case alClient:
                c->SetBounds(rect.Left, rect.Top, rect.width(), rect.height());
                break;
            case alNone:
                break;
            }
        }
    }
}

void TWinControl::rankAligned(const std::vector<std::pair<TControl*, std::size_t>>& sorted) {
    // The ranks these controls held, handed out again in their new order: hidden controls keep
    // theirs, so they stay between the same neighbours.
    std::vector<int> ranks;
    for (const auto& entry : sorted) {
        TControl* c = entry.first;
        ranks.push_back(c->m_alignRank >= 0 ? c->m_alignRank : m_nextAlignRank++);
    }
    std::sort(ranks.begin(), ranks.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i].first->m_alignRank = ranks[i];
}

void TWinControl::WMSize(TWMSize& message) {
    TControl::WMSize(message);
    Realign();
    Resize();
}

void TWinControl::boundsChanged(bool moved, bool sized) {
    if (!HandleAllocated()) {
        if (sized) {
            Realign();
            Resize();
        }
        return;
    }
    if (moved)
        Perform(WM_MOVE, 0, MAKELONG(Left(), Top()));
    if (sized)
        Perform(WM_SIZE, SIZE_RESTORED, MAKELONG(ClientWidth(), ClientHeight()));
}

void TWinControl::placeChildren() {
    for (TControl* c : m_controls)
        c->applyGeometry();
}

} // namespace vcl
