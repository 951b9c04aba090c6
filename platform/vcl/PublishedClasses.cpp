// SPDX-License-Identifier: GPL-3.0-or-later
// The published properties of the library's component classes, and their registration.
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"

#include <array>

namespace vcl {

namespace {
// Describes the library's component classes as data: name tables for enumerations, then one
// ComponentClass per class with its factory and published properties. TControl's list is the root;
// TWinControl extends it, the visible classes copy chosen entries by name and append their own,
// and menus, timer and dialogs do without a base. Each classInfo builds its description in a
// function-local static at the first call, so a base description is complete before a derived one
// copies from it. registerLibraryClasses hands the addresses of these statics to the registry. In
// the enumeration tables a name's index must equal the enumerator's value.
constexpr std::array<std::string_view, 6> kAlign = {"alNone", "alTop",   "alBottom",
                                                    "alLeft", "alRight", "alClient"};
constexpr std::array<std::string_view, 3> kAlignment = {"taLeftJustify", "taRightJustify",
                                                        "taCenter"};
constexpr std::array<std::string_view, 2> kDragMode = {"dmManual", "dmAutomatic"};
constexpr std::array<std::string_view, 3> kBevel = {"bvNone", "bvLowered", "bvRaised"};
// Kept apart from the form's table below, although both begin with bsNone and bsSingle: a panel
// given bsDialog is refused by toEnum because the name is missing here.
constexpr std::array<std::string_view, 2> kBorderStyle = {"bsNone", "bsSingle"};
constexpr std::array<std::string_view, 4> kFormBorderStyle = {"bsNone", "bsSingle", "bsSizeable",
                                                              "bsDialog"};
constexpr std::array<std::string_view, 5> kPosition = {
    "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"};
constexpr std::array<std::string_view, 3> kButtonStyle = {"bsAutoDetect", "bsWin31", "bsNew"};
constexpr std::array<std::string_view, 4> kButtonLayout = {"blGlyphLeft", "blGlyphRight",
                                                           "blGlyphTop", "blGlyphBottom"};
// Index is value: bkCancel at position 2 is written for, and read back as, the enumerator with
// value 2. A name inserted in the middle would shift every later one.
constexpr std::array<std::string_view, 11> kBitBtnKind = {
    "bkCustom", "bkOK",    "bkCancel", "bkHelp",   "bkYes", "bkNo",
    "bkClose",  "bkAbort", "bkRetry",  "bkIgnore", "bkAll"};
constexpr std::array<std::string_view, 3> kPitch = {"fpDefault", "fpVariable", "fpFixed"};
// Here the index is a bit number: fsUnderline at index 2 stands for the bit 1 << 2, which is 4.
constexpr std::array<std::string_view, 4> kFontStyles = {"fsBold", "fsItalic", "fsUnderline",
                                                         "fsStrikeOut"};
} // namespace

// These spans copy nothing; they point into the constexpr arrays above, which have static storage
// and so stay valid for the whole run.
const EnumNames alignNames = kAlign;
const EnumNames alignmentNames = kAlignment;
const EnumNames dragModeNames = kDragMode;
const EnumNames panelBevelNames = kBevel;
const EnumNames borderStyleNames = kBorderStyle;
const EnumNames formBorderStyleNames = kFormBorderStyle;
const EnumNames positionNames = kPosition;
const EnumNames buttonStyleNames = kButtonStyle;
const EnumNames buttonLayoutNames = kButtonLayout;
const EnumNames bitBtnKindNames = kBitBtnKind;

namespace {

using namespace property;
using Kind = PropertyInfo::Kind;

// Color, stored only when the control does not take its parent's: a colour that follows the
// parent read back from a form would stop following it.
PropertyInfo colorUnlessParents() {
    PropertyInfo p = color<TControl>("Color", &TControl::Color, &TControl::SetColor, clBtnFace);
    // The init-capture copies the plain reader before the assignment replaces p.read, so the new
    // reader can still call it. Writing is left as color() made it: a stored colour is assigned
    // whatever ParentColor says.
    p.read = [read = p.read](const TComponent& c) -> std::optional<PropValue> {
        if (as<TControl>(c).ParentColor())
            return std::nullopt;
        return read(c);
    };
    return p;
}

// Font's members, stored unless the control follows its parent's font.
PropertyInfo fontGroup() {
    // Both helpers fetch the font from the component at each call, so the property functions hold
    // no pointer to one control and serve every instance. The cast throws std::bad_cast for a
    // component that is not a TControl.
    auto font = [](TComponent& c) {
        return as<TControl>(c).Font();
    };
    auto cfont = [](const TComponent& c) {
        return as<TControl>(c).Font();
    };
    std::vector<PropertyInfo> members;
    {
        // Of the five members only Pitch declares a default; the others have none to be equal to
        // and so are stored whenever the group is.
        PropertyInfo p;
        p.name = "Color";
        p.read = [cfont](const TComponent& c) -> std::optional<PropValue> {
            return fromColor(cfont(c)->Color());
        };
        p.write = [font](TComponent& c, const PropValue& v) {
            font(c)->SetColor(toColor(v, "Font.Color"));
        };
        members.push_back(p);
    }
    {
        PropertyInfo p;
        p.name = "Height";
        p.read = [cfont](const TComponent& c) -> std::optional<PropValue> {
            return std::int64_t{cfont(c)->Height()};
        };
        p.write = [font](TComponent& c, const PropValue& v) {
            font(c)->SetHeight(static_cast<int>(toInteger(v, "Font.Height")));
        };
        members.push_back(p);
    }
    {
        PropertyInfo p;
        p.name = "Name";
        p.read = [cfont](const TComponent& c) -> std::optional<PropValue> {
            return cfont(c)->Name();
        };
        p.write = [font](TComponent& c, const PropValue& v) {
            font(c)->SetName(toString(v, "Font.Name"));
        };
        members.push_back(p);
    }
    {
        PropertyInfo p;
        p.name = "Pitch";
        p.read = [cfont](const TComponent& c) -> std::optional<PropValue> {
            return Ident{std::string(kPitch[static_cast<std::size_t>(cfont(c)->Pitch())])};
        };
        p.write = [font](TComponent& c, const PropValue& v) {
            font(c)->SetPitch(static_cast<TFontPitch>(toEnum(v, kPitch, "Font.Pitch")));
        };
        p.defaultValue = Ident{"fpDefault"};
        members.push_back(p);
    }
    {
        PropertyInfo p;
        p.name = "Style";
        p.read = [cfont](const TComponent& c) -> std::optional<PropValue> {
            ValueSet set;
            // Walking the table gives a fixed order whatever order the styles were set in: a
            // Style() of 5 has bits 0 and 2 set and reads as [fsBold, fsUnderline].
            for (std::size_t i = 0; i < kFontStyles.size(); ++i)
                if (cfont(c)->Style() & (1u << i))
                    set.items.emplace_back(kFontStyles[i]);
            return set;
        };
        p.write = [font](TComponent& c, const PropValue& v) {
            const auto* set = std::get_if<ValueSet>(&v);
            if (!set)
                throw EReadError("Invalid property value for Font.Style");
            TFontStyles styles = 0;
            // Each name becomes its bit, so [fsItalic, fsStrikeOut] gives 2 | 8 = 10, a repeated
            // name changes nothing and an empty set gives 0. An unknown name throws out of toEnum
            // before SetStyle, leaving the font's style as it was.
            for (const std::string& item : set->items)
                styles |= 1u << toEnum(Ident{item}, kFontStyles, "Font.Style");
            font(c)->SetStyle(styles);
        };
        members.push_back(p);
    }
    return group("Font", std::move(members),
                 [](const TComponent& c) { return !as<TControl>(c).ParentFont(); });
}

// Properties shared by the controls, each class picking what it publishes.
std::vector<PropertyInfo> controlProperties() {
    // An entry given std::nullopt has no default to match, so Left is stored whatever its value,
    // whereas Enabled is left out while it is true. PopupMenu and the drag events are placeholders
    // without a default: they read as nothing until a value is assigned, which they then keep.
    return {
        integer<TControl>("Left", &TControl::Left, &TControl::SetLeft, std::nullopt),
        integer<TControl>("Top", &TControl::Top, &TControl::SetTop, std::nullopt),
        integer<TControl>("Width", &TControl::Width, &TControl::SetWidth, std::nullopt),
        integer<TControl>("Height", &TControl::Height, &TControl::SetHeight, std::nullopt),
        enumeration<TControl, TAlign>("Align", &TControl::Align, &TControl::SetAlign, kAlign,
                                      alNone),
        string<TControl>("Caption", &TControl::Caption, &TControl::SetCaption),
        colorUnlessParents(),
        integer<TControl>("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag),
        enumeration<TControl, TDragMode>("DragMode", &TControl::DragMode, &TControl::SetDragMode,
                                         kDragMode, dmManual),
        boolean<TControl>("Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
        fontGroup(),
        boolean<TControl>("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false),
        boolean<TControl>("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true),
        boolean<TControl>("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint,
                          true),
        placeholder("PopupMenu", std::nullopt),
        string<TControl>("Hint", &TControl::Hint, &TControl::SetHint, ""),
        boolean<TControl>("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, std::nullopt),
        boolean<TControl>("Visible", &TControl::Visible, &TControl::SetVisible, true),
        event("OnClick", &TControl::OnClick),
        event("OnDblClick", &TControl::OnDblClick),
        event("OnMouseDown", &TControl::OnMouseDown),
        event("OnMouseMove", &TControl::OnMouseMove),
        event("OnMouseUp", &TControl::OnMouseUp),
        event("OnResize", &TControl::OnResize),
        placeholder("OnDragDrop", std::nullopt),
        placeholder("OnDragOver", std::nullopt),
        placeholder("OnEndDrag", std::nullopt),
    };
}

// Starts from a fresh vector, since controlProperties builds a new one on each call, and appends
// what needs a TWinControl. The added entries cast to TWinControl and would throw std::bad_cast on
// a component that is only a TControl.
std::vector<PropertyInfo> winControlProperties() {
    auto p = controlProperties();
    // The vector is spelled out because elements of a plain braced list are const and could only
    // be copied. This temporary lives until the loop ends and lets each entry be moved out.
    for (auto& extra : std::vector<PropertyInfo>{
             integer<TWinControl>("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder,
                                  -1),
             boolean<TWinControl>("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop,
                                  false),
             boolean<TWinControl>("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D,
                                  std::nullopt),
             boolean<TWinControl>("ParentCtl3D", &TWinControl::ParentCtl3D,
                                  &TWinControl::SetParentCtl3D, true),
             integer<TWinControl>("BorderWidth", &TWinControl::BorderWidth,
                                  &TWinControl::SetBorderWidth, 0),
             event("OnEnter", &TWinControl::OnEnter),
             event("OnExit", &TWinControl::OnExit),
             event("OnKeyDown", &TWinControl::OnKeyDown),
             event("OnKeyUp", &TWinControl::OnKeyUp),
             event("OnKeyPress", &TWinControl::OnKeyPress),
         })
        p.push_back(std::move(extra));
    return p;
}

// T needs a constructor taking the owner. ComponentClass::create hands the raw pointer on, and the
// new object belongs to the owner rather than to the caller.
template <class T>
ComponentClass::Factory factory() {
    return [](TComponent* owner) -> TComponent* {
        return new T(owner);
    };
}

} // namespace

// The null factory makes create() throw EReadError: this description is there to be inherited
// from. The static is built on the first call and kept until the program ends, so pointers to it
// can be held.
const ComponentClass& TControl::classInfo() {
    static const ComponentClass info("TControl", nullptr, controlProperties());
    return info;
}
const ComponentClass& TControl::metaClass() const {
    return classInfo();
}

const ComponentClass& TWinControl::classInfo() {
    static const ComponentClass info("TWinControl", nullptr, winControlProperties());
    return info;
}
const ComponentClass& TWinControl::metaClass() const {
    return classInfo();
}

const ComponentClass& TCustomPanel::classInfo() {
    // The lambda lets the list be extended before the description becomes const. A misspelled name
    // makes inheritProperties throw std::logic_error; the static then stays uninitialized and the
    // next call tries again. Names left out, such as OnKeyDown, are not published, so findProperty
    // returns null for them.
    static const ComponentClass info = [] {
        auto p = inheritProperties(TWinControl::classInfo(),
                                   {"Left",           "Top",         "Width",       "Height",
                                    "Align",          "BorderWidth", "DragCursor",  "DragMode",
                                    "Enabled",        "Caption",     "Color",       "Ctl3D",
                                    "Font",           "ParentColor", "ParentCtl3D", "ParentFont",
                                    "ParentShowHint", "PopupMenu",   "ShowHint",    "TabOrder",
                                    "TabStop",        "Visible",     "OnClick",     "OnResize",
                                    "OnDblClick",     "OnDragDrop",  "OnDragOver",  "OnEndDrag",
                                    "OnEnter",        "OnExit",      "OnMouseDown", "OnMouseMove",
                                    "OnMouseUp"});
        p.push_back(enumeration<TCustomPanel, TAlignment>("Alignment", &TCustomPanel::Alignment,
                                                          &TCustomPanel::SetAlignment, kAlignment,
                                                          taCenter));
        // BevelInner and BevelOuter share a type and a table but not a default, so a panel with
        // bvNone for both stores only BevelOuter.
        p.push_back(enumeration<TCustomPanel, TPanelBevel>(
            "BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, kBevel, bvNone));
        p.push_back(enumeration<TCustomPanel, TPanelBevel>("BevelOuter", &TCustomPanel::BevelOuter,
                                                           &TCustomPanel::SetBevelOuter, kBevel,
                                                           bvRaised));
        p.push_back(integer<TCustomPanel>("BevelWidth", &TCustomPanel::BevelWidth,
                                          &TCustomPanel::SetBevelWidth, 1));
        p.push_back(enumeration<TCustomPanel, TBorderStyle>(
            "BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, kBorderStyle,
            TBorderStyle::bsNone));
        p.push_back(boolean<TCustomPanel>("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked,
                                          false));
        return ComponentClass("TCustomPanel", nullptr, std::move(p));
    }();
    return info;
}
const ComponentClass& TCustomPanel::metaClass() const {
    return classInfo();
}

// Publishes exactly what TCustomPanel does and adds the factory, so this is the panel class a form
// can create. The copied functions cast to TCustomPanel or one of its bases, so a TPanel has to
// derive from it.
const ComponentClass& TPanel::classInfo() {
    static const ComponentClass info("TPanel", factory<TPanel>(),
                                     inheritProperties(TCustomPanel::classInfo()));
    return info;
}
const ComponentClass& TPanel::metaClass() const {
    return classInfo();
}

const ComponentClass& TLabel::classInfo() {
    // Picks from TControl's list, which has no TabOrder, TabStop or key events. ParentColor must
    // stay out of the names: findProperty returns the first match, so an inherited entry would
    // hide the one appended below with default true. While ParentColor is true, Color reads as
    // nothing, so a label that follows its parent stores neither.
    static const ComponentClass info = [] {
        auto p = inheritProperties(TControl::classInfo(),
                                   {"Left",           "Top",         "Width",       "Height",
                                    "Align",          "Caption",     "Color",       "DragCursor",
                                    "DragMode",       "Enabled",     "Font",        "ParentFont",
                                    "ParentShowHint", "PopupMenu",   "ShowHint",    "Visible",
                                    "OnClick",        "OnDblClick",  "OnDragDrop",  "OnDragOver",
                                    "OnEndDrag",      "OnMouseDown", "OnMouseMove", "OnMouseUp"});
        // A label shows its parent's colour until it is given one of its own.
        p.push_back(boolean<TControl>("ParentColor", &TControl::ParentColor,
                                      &TControl::SetParentColor, true));
        p.push_back(enumeration<TLabel, TAlignment>(
            "Alignment", &TLabel::Alignment, &TLabel::SetAlignment, kAlignment, taLeftJustify));
        p.push_back(boolean<TLabel>("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true));
        p.push_back(
            boolean<TLabel>("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false));
        p.push_back(boolean<TLabel>("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false));
        return ComponentClass("TLabel", factory<TLabel>(), std::move(p));
    }();
    return info;
}
const ComponentClass& TLabel::metaClass() const {
    return classInfo();
}

namespace {
PropertyInfo glyphProperty() {
    PropertyInfo data;
    data.name = "Data";
    // A reader receives a const component, and the const_cast gives Glyph() a non-const button. An
    // empty bitmap returns nothing, so a button without a picture yields no Data.
    data.read = [](const TComponent& c) -> std::optional<PropValue> {
        auto& button = const_cast<TBitBtn&>(as<TBitBtn>(c));
        if (button.Glyph()->Empty())
            return std::nullopt;
        // The glyph as a BMP file, as Glyph.Data stores it.
        BinaryData file;
        // Appending keeps the file whole even when it arrives in several pieces; the result is
        // complete only once SaveToStream has returned.
        button.Glyph()->SaveToStream([&](std::span<const std::uint8_t> bytes) {
            file.bytes.insert(file.bytes.end(), bytes.begin(), bytes.end());
            return true;
        });
        return file;
    };
    data.write = [](TComponent& c, const PropValue& v) {
        const auto* bytes = std::get_if<BinaryData>(&v);
        if (!bytes)
            throw EReadError("Invalid property value for Glyph.Data");
        as<TBitBtn>(c).Glyph()->LoadFromData(bytes->bytes);
    };
    // The group always counts as stored; whether there is anything to write is decided by Data's
    // reader.
    return group("Glyph", {data}, [](const TComponent&) { return true; });
}
} // namespace

const ComponentClass& TBitBtn::classInfo() {
    // Color, ParentColor and Align are not among the names, so this class does not publish them.
    // TabStop keeps the default false declared for TWinControl, since copying an entry copies its
    // default too.
    static const ComponentClass info = [] {
        auto p = inheritProperties(TWinControl::classInfo(),
                                   {"Left",       "Top",      "Width",       "Height",
                                    "Hint",       "Caption",  "DragCursor",  "DragMode",
                                    "Enabled",    "Font",     "ParentFont",  "ParentShowHint",
                                    "PopupMenu",  "ShowHint", "TabOrder",    "TabStop",
                                    "Visible",    "OnClick",  "OnDragDrop",  "OnDragOver",
                                    "OnEndDrag",  "OnEnter",  "OnExit",      "OnKeyDown",
                                    "OnKeyPress", "OnKeyUp",  "OnMouseDown", "OnMouseMove",
                                    "OnMouseUp"});
        p.push_back(boolean<TBitBtn>("Cancel", &TBitBtn::Cancel, &TBitBtn::SetCancel, false));
        p.push_back(boolean<TBitBtn>("Default", &TBitBtn::Default, &TBitBtn::SetDefault, false));
        p.push_back(
            integer<TBitBtn>("ModalResult", &TBitBtn::ModalResult, &TBitBtn::SetModalResult, 0));
        p.push_back(glyphProperty());
        p.push_back(enumeration<TBitBtn, TBitBtnKind>("Kind", &TBitBtn::Kind, &TBitBtn::SetKind,
                                                      kBitBtnKind, bkCustom));
        p.push_back(enumeration<TBitBtn, TButtonLayout>(
            "Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, kButtonLayout, blGlyphLeft));
        // Defaults are compared by value, so -1 is left out of a form while a margin of 0 is
        // stored; Spacing below works the same way with 4.
        p.push_back(integer<TBitBtn>("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin, -1));
        p.push_back(integer<TBitBtn>("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, 1));
        p.push_back(enumeration<TBitBtn, TButtonStyle>("Style", &TBitBtn::Style, &TBitBtn::SetStyle,
                                                       kButtonStyle, TButtonStyle::bsAutoDetect));
        p.push_back(integer<TBitBtn>("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing, 4));
        return ComponentClass("TBitBtn", factory<TBitBtn>(), std::move(p));
    }();
    return info;
}
const ComponentClass& TBitBtn::metaClass() const {
    return classInfo();
}

const ComponentClass& TSpinEdit::classInfo() {
    static const ComponentClass info = [] {
        auto p = inheritProperties(
            TWinControl::classInfo(),
            {"Left",        "Top",         "Width",      "Height",         "Color",
             "Ctl3D",       "DragCursor",  "DragMode",   "Enabled",        "Font",
             "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
             "ShowHint",    "TabOrder",    "TabStop",    "Visible",        "OnClick",
             "OnDblClick",  "OnDragDrop",  "OnDragOver", "OnEndDrag",      "OnEnter",
             "OnExit",      "OnKeyDown",   "OnKeyPress", "OnKeyUp",        "OnMouseDown",
             "OnMouseMove", "OnMouseUp"});
        p.push_back(boolean<TSpinEdit>("EditorEnabled", &TSpinEdit::EditorEnabled,
                                       &TSpinEdit::SetEditorEnabled, true));
        p.push_back(
            integer<TSpinEdit>("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement, 1));
        // MaxValue, MinValue and Value declare no default, so a 0 in any of them is stored as
        // well. Both limits are listed ahead of Value, so code that walks properties() in order
        // meets them first.
        p.push_back(integer<TSpinEdit>("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue,
                                       std::nullopt));
        p.push_back(integer<TSpinEdit>("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue,
                                       std::nullopt));
        p.push_back(
            boolean<TSpinEdit>("ReadOnly", &TSpinEdit::ReadOnly, &TSpinEdit::SetReadOnly, false));
        p.push_back(
            integer<TSpinEdit>("Value", &TSpinEdit::Value, &TSpinEdit::SetValue, std::nullopt));
        p.push_back(event("OnChange", &TSpinEdit::OnChange));
        return ComponentClass("TSpinEdit", factory<TSpinEdit>(), std::move(p));
    }();
    return info;
}
const ComponentClass& TSpinEdit::metaClass() const {
    return classInfo();
}

const ComponentClass& TForm::classInfo() {
    static const ComponentClass info = [] {
        auto p = inheritProperties(
            TWinControl::classInfo(),
            {"Left",      "Top",        "Width",       "Height",      "Caption",   "Color",
             "Ctl3D",     "Enabled",    "Font",        "ParentFont",  "ShowHint",  "Visible",
             "OnClick",   "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize",
             "OnKeyDown", "OnKeyPress", "OnKeyUp"});
        // This is the four-name form table, with bsSizeable at index 2 as the default; a form set
        // to bsNone therefore stores its style.
        p.push_back(enumeration<TForm, TFormBorderStyle>("BorderStyle", &TForm::BorderStyle,
                                                         &TForm::SetBorderStyle, kFormBorderStyle,
                                                         TFormBorderStyle::bsSizeable));
        p.push_back(integer<TForm>("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth,
                                   std::nullopt));
        p.push_back(integer<TForm>("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight,
                                   std::nullopt));
        // A reference is stored as a component's name and assigned as a pointer. Null passes
        // through to SetMenu, while a component that is not a TMainMenu throws EReadError before
        // SetMenu is called.
        p.push_back(reference<TForm, TMainMenu>("Menu", &TForm::Menu, &TForm::SetMenu));
        p.push_back(enumeration<TForm, TPosition>("Position", &TForm::Position, &TForm::SetPosition,
                                                  kPosition, poDesigned));
        p.push_back(integer<TForm>("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch,
                                   std::nullopt));
        p.push_back(
            integer<TForm>("TextHeight", &TForm::TextHeight, &TForm::SetTextHeight, std::nullopt));
        // The icon goes one way: a form can supply it, but it is not written back, since the
        // reader returns nothing and the group's stored test is false as well.
        PropertyInfo iconData;
        iconData.name = "Data";
        iconData.read = [](const TComponent&) -> std::optional<PropValue> {
            return std::nullopt;
        };
        iconData.write = [](TComponent& c, const PropValue& v) {
            const auto* bytes = std::get_if<BinaryData>(&v);
            if (!bytes)
                throw EReadError("Invalid property value for Icon.Data");
            // The bytes are decoded into a temporary bitmap, whose image is then given to the
            // form's icon. A value that is not binary has already thrown by this point.
            TBitmap picture;
            picture.LoadFromData(bytes->bytes);
            as<TForm>(c).Icon()->setImage(picture.image());
        };
        p.push_back(group("Icon", {iconData}, [](const TComponent&) { return false; }));
        p.push_back(event("OnActivate", &TForm::OnActivate));
        p.push_back(event("OnClose", &TForm::OnClose));
        p.push_back(event("OnCreate", &TForm::OnCreate));
        p.push_back(event("OnDeactivate", &TForm::OnDeactivate));
        p.push_back(event("OnDestroy", &TForm::OnDestroy));
        p.push_back(event("OnPaint", &TForm::OnPaint));
        return ComponentClass("TForm", factory<TForm>(), std::move(p));
    }();
    return info;
}
const ComponentClass& TForm::metaClass() const {
    return classInfo();
}

// Caption, Enabled, Visible and OnClick share names with TControl's entries but are made for
// TMenuItem, so they go through its own members. ShortCut is a plain integer: a form gives a
// number, toInteger refuses an identifier, and 0 is left out as the default.
const ComponentClass& TMenuItem::classInfo() {
    static const ComponentClass info(
        "TMenuItem", factory<TMenuItem>(),
        {
            string<TMenuItem>("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption),
            boolean<TMenuItem>("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false),
            boolean<TMenuItem>("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true),
            integer<TMenuItem>("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0),
            boolean<TMenuItem>("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true),
            event("OnClick", &TMenuItem::OnClick),
        });
    return info;
}
const ComponentClass& TMenuItem::metaClass() const {
    return classInfo();
}

// An empty property list is still a full description: the factory lets a form create the menu, and
// TForm's Menu reference can then point to it.
const ComponentClass& TMainMenu::classInfo() {
    static const ComponentClass info("TMainMenu", factory<TMainMenu>(), {});
    return info;
}
const ComponentClass& TMainMenu::metaClass() const {
    return classInfo();
}

// A timer left enabled at 1000 stores neither property; one with Interval 250 stores just
// Interval.
const ComponentClass& TTimer::classInfo() {
    static const ComponentClass info(
        "TTimer", factory<TTimer>(),
        {
            boolean<TTimer>("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
            integer<TTimer>("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000),
            event("OnTimer", &TTimer::OnTimer),
        });
    return info;
}
const ComponentClass& TTimer::metaClass() const {
    return classInfo();
}

namespace {
// Shared by the open and the save dialog. The entries other than Options cast to TOpenDialog, so
// TSaveDialog has to derive from it. Options is a placeholder: the set a form gives is kept and
// read back but reaches no setter, and it reads as [] until then.
std::vector<PropertyInfo> fileDialogProperties() {
    return {
        string<TOpenDialog>("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt,
                            ""),
        string<TOpenDialog>("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName, ""),
        string<TOpenDialog>("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter, ""),
        integer<TOpenDialog>("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex,
                             1),
        string<TOpenDialog>("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir,
                            ""),
        placeholder("Options", ValueSet{}),
        string<TOpenDialog>("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle, ""),
    };
}
} // namespace

const ComponentClass& TOpenDialog::classInfo() {
    static const ComponentClass info("TOpenDialog", factory<TOpenDialog>(), fileDialogProperties());
    return info;
}
const ComponentClass& TOpenDialog::metaClass() const {
    return classInfo();
}

const ComponentClass& TSaveDialog::classInfo() {
    static const ComponentClass info("TSaveDialog", factory<TSaveDialog>(), fileDialogProperties());
    return info;
}
const ComponentClass& TSaveDialog::metaClass() const {
    return classInfo();
}

// Both properties are placeholders, accepted from a form without acting on the dialog. Until
// assigned, Copies reads as 0; after 3 is assigned it reads as 3 and no longer equals its default.
const ComponentClass& TPrintDialog::classInfo() {
    static const ComponentClass info(
        "TPrintDialog", factory<TPrintDialog>(),
        {placeholder("Options", ValueSet{}), placeholder("Copies", std::int64_t{0})});
    return info;
}
const ComponentClass& TPrintDialog::metaClass() const {
    return classInfo();
}

// Asking for each classInfo also builds the bases, so a wrong name in an inherited list surfaces
// here as std::logic_error during the first FindClass. TControl, TWinControl and TCustomPanel are
// not listed because they have no factory. A new class can be found by name only once it is added
// here or passed to RegisterClass elsewhere.
void registerLibraryClasses() {
    for (const ComponentClass* c :
         {&TPanel::classInfo(), &TLabel::classInfo(), &TBitBtn::classInfo(),
          &TSpinEdit::classInfo(), &TForm::classInfo(), &TMenuItem::classInfo(),
          &TMainMenu::classInfo(), &TTimer::classInfo(), &TOpenDialog::classInfo(),
          &TSaveDialog::classInfo(), &TPrintDialog::classInfo()})
        RegisterClass(*c);
}

} // namespace vcl
