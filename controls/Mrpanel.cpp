// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Mrpanel.h"

#include <array>
#include <string_view>

using namespace vcl;

namespace {

constexpr std::array<std::string_view, 4> borderStyleNameList{"cbsNone", "cbsSingle", "cbsSizeable",
                                                              "cbsDialog"};

// The published properties: what the base panel publishes beyond the list below (its bounds)
// first, then the panel's own list with the base panel's properties in their places.
std::vector<PropertyInfo> publishedProperties() {
    // The base class's list is the source for the three groups below, so a property it gains later
    // turns up at the front without a change here.
    const ComponentClass& base = TPanel::classInfo();
    const std::vector<PropertyInfo> before = inheritProperties(
        base, {"Align",       "Alignment",   "BevelInner", "BevelOuter",     "BevelWidth",
               "BorderWidth", "BorderStyle", "DragCursor", "DragMode",       "Enabled",
               "Caption",     "Color",       "Ctl3D",      "Font",           "Locked",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
               "ShowHint",    "TabOrder",    "TabStop",    "Visible",        "OnClick"});
    const std::vector<PropertyInfo> after =
        inheritProperties(base, {"OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
                                 "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    // True for a name that gets its place further down. OnResize counts as listed because the
    // panel publishes its own event below; it would otherwise appear twice if the base has one
    // too.
    const auto listed = [&](const std::string& name) {
        if (name == "OnResize")
            return true;
        for (const auto* part : {&before, &after})
            for (const PropertyInfo& p : *part)
                if (p.name == name)
                    return true;
        return false;
    };

    // From here on the order of the insertions is the published order: unlisted base properties,
    // the panel's two, the first group, the panel's events, the second group.
    std::vector<PropertyInfo> properties;
    for (const PropertyInfo& p : base.properties())
        if (!listed(p.name))
            properties.push_back(p);
    properties.push_back(
        property::boolean<TMRPanel>("Moveable", &TMRPanel::Moveable, &TMRPanel::SetMoveable, {}));
    properties.push_back(property::enumeration<TMRPanel, TMyBorderStyle>(
        "CBorderStyle", &TMRPanel::CBorderStyle, &TMRPanel::SetCBorderStyle, borderStyleNameList,
        {}));
    properties.insert(properties.end(), before.begin(), before.end());
    properties.push_back(property::event("OnResize", &TMRPanel::OnResize));
    properties.push_back(property::event("OnMove", &TMRPanel::OnMove));
    properties.push_back(property::event("OnPaint", &TMRPanel::OnPaint));
    properties.push_back(property::event("OnNCHitTest", &TMRPanel::OnNCHitTest));
    properties.push_back(property::event("OnDroped", &TMRPanel::OnDroped));
    properties.insert(properties.end(), after.begin(), after.end());
    return properties;
}

} // namespace

TMRPanel::TMRPanel(TComponent* AOwner)
    : TPanel(AOwner) {
    SetMoveable(false);
    SetCBorderStyle(cbsNone);
}

// The property list is assembled on the first call and shared by every panel afterwards.
const ComponentClass& TMRPanel::classInfo() {
    static const ComponentClass info(
        "TMRPanel", [](TComponent* owner) { return new TMRPanel(owner); }, publishedProperties());
    return info;
}

const ComponentClass& TMRPanel::metaClass() const {
    return classInfo();
}

// Storing the flag is enough, as WMNCHitTest() reads it afresh for each message.
void TMRPanel::SetMoveable(bool moveable) {
    m_moveable = moveable;
}

// The border is part of the style that CreateParams() hands out when a window is created, so an
// existing window is made anew. Before there is one, the stored value waits for its creation.
void TMRPanel::SetCBorderStyle(TMyBorderStyle style) {
    m_borderStyle = style;
    if (HandleAllocated())
        RecreateWnd();
}

// The base class fills in Params first, and the chosen border is then added to its style. cbsNone
// leaves the base's result as it is.
void TMRPanel::CreateParams(TCreateParams& Params) {
    TPanel::CreateParams(Params);
    switch (m_borderStyle) {
    case cbsNone:
        break;
    case cbsSingle:
        Params.Style |= WS_BORDER;
        break;
    case cbsSizeable:
        Params.Style |= WS_THICKFRAME;
        break;
    case cbsDialog:
        Params.Style |= DS_MODALFRAME;
        Params.ExStyle = WS_EX_DLGMODALFRAME;
        break;
    }
}

// The base class handles the message first, so OnResize runs after its work is done. The event may
// be unset.
void TMRPanel::WMSize(TWMSize& Message) {
    TPanel::WMSize(Message);
    if (OnResize)
        OnResize(this);
}

void TMRPanel::WMMove(TWMMove& Message) {
    TPanel::WMMove(Message);
    if (OnMove)
        OnMove(this);
}

// OnPaint comes after the base class has painted, so what the handler draws lies on top of the
// panel.
void TMRPanel::WMPaint(TWMPaint& Message) {
    TPanel::WMPaint(Message);
    if (OnPaint)
        OnPaint(this);
}

// Works in a fixed order: the base class sets a result, the position is made relative to the
// client area, the handler may replace the message, and the move rule comes last.
void TMRPanel::WMNCHitTest(TWMNCHitTest& Message) {
    TPanel::WMNCHitTest(Message);
    if (Parent()) {
        // The message carries screen coordinates. With the client area's origin at X 420, a point
        // at 500 becomes 80 and one at 400 becomes -20, which is why the type is signed. A panel
        // without a parent passes on screen coordinates.
        const TPoint origin = ClientOrigin();
        Message.XPos = static_cast<std::int16_t>(Message.XPos - origin.X);
        Message.YPos = static_cast<std::int16_t>(Message.YPos - origin.Y);
    }
    if (OnNCHitTest)
        Message = OnNCHitTest(this, Message);
    // Reporting the client area as a caption makes the system drag the panel when the mouse is
    // pressed there. As this follows the handler, a handler that returns another code, such as a
    // sizing edge, keeps that code.
    if (m_moveable && Message.Result == HTCLIENT)
        Message.Result = HTCAPTION;
}

// Here the handler runs before the base class, unlike in the size, move and paint messages. The
// result is then set to 0, so a value the handler left there does not reach the base.
void TMRPanel::WMDropFiles(TMessage& Message) {
    if (OnDroped)
        OnDroped(this, Message);
    Message.Result = 0;
    TPanel::WMDropFiles(Message);
}
