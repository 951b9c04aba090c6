// SPDX-License-Identifier: GPL-3.0-or-later
// TMRPanel on a shown form: its hit-test rules, its frames, the recreation of its window, the
// order of its events and its published properties.
#include "controls/Mrpanel.h"

#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "tests/support/FreeComponent.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace vcl;
using testsupport::FreeComponent;

namespace {

// Checks a TMRPanel from outside: messages sent with Perform, setters followed by a look at the
// window's styles and handle, events recorded by lambdas, and the text form written and read back.
// Each test on this fixture gets a fresh shown form with the panel 200 wide and 100 high, and
// later expectations rest on that size. The form owns the panel, so the fixture frees only the
// form. Where a test needs a panel with neither owner nor parent, it builds and frees its own.
class PanelOnForm : public testing::Test {
protected:
    void SetUp() override {
        m_form->SetBounds(100, 80, 420, 320);
        panel = new TMRPanel(m_form.get());
        // The bevel defaults to bvRaised. Without it an aligned child can fill the whole panel, as
        // the 150x90 expected in the resize test needs.
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(50, 40, 200, 100);
        panel->SetParent(m_form.get());
        m_form->Show();
        Application->ProcessMessages();
    }

    // The hit code the panel reports for a point given in its client coordinates.
    LONG hitAt(int x, int y) {
        // The message carries screen coordinates in the two 16-bit halves of its LParam, so the
        // client point has to be converted first.
        const TPoint screen = panel->ClientToScreen({x, y});
        return panel->Perform(WM_NCHITTEST, 0, MAKELONG(screen.X, screen.Y));
    }

    // Width of the frame around the client area (the same on every side).
    int frame() const { return (panel->Width() - panel->ClientWidth()) / 2; }

    std::unique_ptr<TForm, FreeComponent> m_form{new TForm(nullptr)};
    TMRPanel* panel = nullptr;
};

TEST_F(PanelOnForm, HitTestRules) {
    struct Case {
        const char* what;
        bool moveable;
        TMyBorderStyle style;
        int x; // client coordinates; -1 is the left frame
        int y;
        LONG expected;
    };
    // Being movable turns only HTCLIENT into HTCAPTION. Frame codes stay as they are, so a movable
    // panel can still be sized by its edges.
    const Case cases[] = {
        {"client of a fixed panel", false, cbsNone, 20, 20, HTCLIENT},
        {"client of a movable panel", true, cbsNone, 20, 20, HTCAPTION},
        {"client of a movable sizeable panel", true, cbsSizeable, 20, 20, HTCAPTION},
        {"left frame of a movable sizeable panel", true, cbsSizeable, -1, 40, HTLEFT},
        {"left frame of a fixed sizeable panel", false, cbsSizeable, -1, 40, HTLEFT},
    };
    for (const Case& c : cases) {
        panel->SetMoveable(c.moveable);
        panel->SetCBorderStyle(c.style);
        EXPECT_EQ(hitAt(c.x, c.y), c.expected) << c.what;
    }

    // The bottom-right corner of the sizing frame, on a movable panel.
    panel->SetMoveable(true);
    panel->SetCBorderStyle(cbsSizeable);
    // The point below is the outermost pixel of the corner. With a frame of 4, for example, the
    // client width is 192 and x is 192 + 4 - 1 = 195, which is pixel 199 of the 200 counted from
    // the panel's outer edge.
    ASSERT_GE(frame(), 2);
    EXPECT_EQ(hitAt(panel->ClientWidth() + frame() - 1, panel->ClientHeight() + frame() - 1),
              HTBOTTOMRIGHT);
}

TEST_F(PanelOnForm, HitTestEventSeesClientCoordinatesAndRunsBeforeTheMovingRule) {
    panel->SetCBorderStyle(cbsSizeable);
    std::vector<TWMNCHitTest> seen;
    // The event captures this by reference, so assigning it later changes what the same handler
    // returns.
    LONG answer = HTCLIENT;
    panel->OnNCHitTest = [&](TObject* sender, TWMNCHitTest m) {
        EXPECT_EQ(sender, panel);
        // The message arrives by value and is recorded before Result is overwritten, so seen keeps
        // the code the panel had worked out by itself.
        seen.push_back(m);
        m.Result = answer;
        return m;
    };

    EXPECT_EQ(hitAt(5, 7), HTCLIENT);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].Msg, WM_NCHITTEST);
    EXPECT_EQ(seen[0].XPos, 5);
    EXPECT_EQ(seen[0].YPos, 7);
    EXPECT_EQ(seen[0].Result, HTCLIENT) << "the base's default code is already there";

    // The base finds HTLEFT here, but the panel is not movable yet, so the event's HTCLIENT is the
    // final answer.
    EXPECT_EQ(hitAt(-1, 40), HTCLIENT) << "what the event returns replaces the result";
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[1].XPos, -1);
    EXPECT_EQ(seen[1].YPos, 40);
    EXPECT_EQ(seen[1].Result, HTLEFT);

    // Same point and same event answer as before; only Moveable differs. The moving rule therefore
    // looks at the event's result and not at the base's HTLEFT.
    panel->SetMoveable(true);
    EXPECT_EQ(hitAt(-1, 40), HTCAPTION) << "HTCLIENT from the event still becomes HTCAPTION";
    // At 20,20 the base alone would give HTCLIENT and the moving rule HTCAPTION. Another code from
    // the event passes through untouched.
    answer = HTBOTTOM;
    EXPECT_EQ(hitAt(20, 20), HTBOTTOM);
}

TEST(PanelWithoutParent, HitTestEventGetsScreenCoordinates) {
    std::unique_ptr<TMRPanel, FreeComponent> panel{new TMRPanel(nullptr)};
    std::optional<TWMNCHitTest> seen;
    panel->OnNCHitTest = [&](TObject*, TWMNCHitTest m) {
        seen = m;
        return m;
    };
    // The negative y checks the sign: -12 is packed as 65524 in the upper 16 bits and must be read
    // back as -12.
    panel->Perform(WM_NCHITTEST, 0, MAKELONG(321, -12));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->XPos, 321);
    EXPECT_EQ(seen->YPos, -12);
}

TEST_F(PanelOnForm, CreationParametersPerBorderStyle) {
    struct Case {
        TMyBorderStyle style;
        TBorderStyle baseStyle;
        DWORD added;
        std::optional<DWORD> exStyle; // nullopt: the base panel's own
    };
    const Case cases[] = {
        {cbsNone, TBorderStyle::bsNone, 0, std::nullopt},
        {cbsSingle, TBorderStyle::bsNone, WS_BORDER, std::nullopt},
        {cbsSingle, TBorderStyle::bsSingle, WS_BORDER, std::nullopt},
        {cbsSizeable, TBorderStyle::bsNone, WS_THICKFRAME, std::nullopt},
        {cbsDialog, TBorderStyle::bsNone, DS_MODALFRAME, WS_EX_DLGMODALFRAME},
        {cbsDialog, TBorderStyle::bsSingle, DS_MODALFRAME, WS_EX_DLGMODALFRAME},
    };
    for (const Case& c : cases) {
        // Going back to cbsNone first gives each row a clean base to measure, so the bits of the
        // previous row's style cannot leak into baseStyle.
        panel->SetCBorderStyle(cbsNone);
        panel->SetBorderStyle(c.baseStyle);
        // The styles belong to a window, so one must exist before they are read.
        panel->HandleNeeded();
        const DWORD baseStyle = panel->windowStyle();
        const DWORD baseExStyle = panel->windowExStyle();
        if (c.baseStyle == TBorderStyle::bsSingle) {
            EXPECT_TRUE(baseStyle & WS_BORDER);
        }

        panel->SetCBorderStyle(c.style);
        // The style bits are added to the base's. For cbsSingle over bsSingle, WS_BORDER is
        // already set and the value stays the same.
        EXPECT_EQ(panel->windowStyle(), baseStyle | c.added) << static_cast<int>(c.style);
        // The extended style is replaced and not combined: cbsDialog must leave exactly
        // WS_EX_DLGMODALFRAME, while the other styles keep what the base panel had.
        EXPECT_EQ(panel->windowExStyle(), c.exStyle.value_or(baseExStyle))
            << static_cast<int>(c.style);
    }
}

TEST_F(PanelOnForm, EveryBorderStyleAssignmentRecreatesTheWindow) {
    const HWND first = panel->Handle();
    // The panel already has cbsNone, so a setter that returned early on an unchanged value would
    // fail here.
    panel->SetCBorderStyle(cbsNone);
    const HWND second = panel->Handle();
    EXPECT_NE(second, first) << "assigning the current value recreates as well";
    EXPECT_FALSE(win::isWindow(first));

    // Taken while the panel has no frame. The sizing frame must come out of the client area, with
    // the outer width staying at 200.
    const int clientWidth = panel->ClientWidth();
    panel->SetCBorderStyle(cbsSizeable);
    EXPECT_NE(panel->Handle(), second);
    EXPECT_TRUE(panel->windowStyle() & WS_THICKFRAME);
    EXPECT_LT(panel->ClientWidth(), clientWidth) << "the new frame takes room";
    EXPECT_EQ(panel->Width(), 200);
}

// With no window to recreate, the setter must not create one as a side effect; the value waits
// until a window is made.
TEST(PanelWithoutWindow, BorderStyleIsOnlyStored) {
    std::unique_ptr<TMRPanel, FreeComponent> panel{new TMRPanel(nullptr)};
    EXPECT_FALSE(panel->Moveable());
    EXPECT_EQ(panel->CBorderStyle(), cbsNone);
    panel->SetCBorderStyle(cbsDialog);
    EXPECT_FALSE(panel->HandleAllocated());
    EXPECT_EQ(panel->CBorderStyle(), cbsDialog);
}

TEST_F(PanelOnForm, EventsRunAfterTheBaseHandling) {
    // The child follows the panel's client area, so its size inside OnResize shows whether the
    // realignment has already happened.
    TPanel* child = new TPanel(m_form.get());
    child->SetParent(panel);
    child->SetAlign(alClient);

    std::vector<std::string> events;
    panel->OnResize = [&](TObject* sender) {
        EXPECT_EQ(sender, panel);
        events.push_back("resize " + std::to_string(child->Width()) + "x" +
                         std::to_string(child->Height()));
    };
    panel->OnMove = [&](TObject*) {
        events.push_back("move " + std::to_string(panel->Left()));
    };
    // Changes both the left edge and the size, so that one call raises both events. The checks
    // search the list and do not compare it whole, which leaves the order of the two events and
    // any repeats open.
    panel->SetBounds(60, 40, 150, 90);
    EXPECT_NE(std::find(events.begin(), events.end(), "resize 150x90"), events.end())
        << "children are realigned before OnResize";
    EXPECT_NE(std::find(events.begin(), events.end(), "move 60"), events.end())
        << "the bounds are updated before OnMove";

    // The paint event draws over what the base panel painted, and nothing erases it.
    child->Hide();
    panel->SetColor(clRed);
    int paints = 0;
    // The check inside runs at every paint, so each one must start from a freshly painted red
    // background and not from the blue left by the one before.
    panel->OnPaint = [&](TObject*) {
        ++paints;
        EXPECT_EQ(vcl::qt::surfaceOf(*panel).pixelColor(2, 2), QColor(Qt::red))
            << "background first";
        TCanvas* canvas = panel->Canvas();
        canvas->Brush()->SetColor(clBlue);
        canvas->FillRect(Rect(0, 0, 10, 10));
    };
    panel->Repaint();
    EXPECT_GE(paints, 1);
    // Pixel 2,2 lies inside the 10x10 square that the event fills, and 20,20 lies outside it. Blue
    // and red together show that the event's drawing survives and that the rest keeps the
    // background.
    EXPECT_EQ(vcl::qt::surfaceOf(*panel).pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(vcl::qt::surfaceOf(*panel).pixelColor(20, 20), QColor(Qt::red));
}

// The handler gets the message unchanged, but the 99 it returns is dropped. Without a handler the
// answer is 0 as well.
TEST_F(PanelOnForm, DroppedFilesResultIsZeroWhateverTheEventReturns) {
    std::optional<TMessage> seen;
    panel->OnDroped = [&](TObject*, TMessage m) {
        seen = m;
        m.Result = 99;
        return m;
    };
    EXPECT_EQ(panel->Perform(WM_DROPFILES, 0x1234, 0x56789), 0);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Msg, WM_DROPFILES);
    EXPECT_EQ(seen->WParam, 0x1234);
    EXPECT_EQ(seen->LParam, 0x56789);

    panel->OnDroped = nullptr;
    EXPECT_EQ(panel->Perform(WM_DROPFILES, 0, 0), 0);
}

// Pins the names, their order and the defaults of the properties from Moveable to the end of the
// list. Whatever comes before Moveable is not checked.
TEST(PanelClass, PublishesItsFortyOnePropertiesWithTheirDefaults) {
    struct Published {
        const char* name;
        // nullopt stands for a property without a default.
        std::optional<PropValue> def;
    };
    // Enumeration values, booleans and named colours are kept as identifiers, plain numbers as
    // 64-bit integers, so the table must use the matching helper for the comparison to hold.
    const auto id = [](const char* name) {
        return std::optional<PropValue>(Ident{name});
    };
    const auto num = [](std::int64_t value) {
        return std::optional<PropValue>(value);
    };
    const std::optional<PropValue> none;
    const Published expected[] = {
        {"Moveable", none},
        {"CBorderStyle", none},
        {"Align", id("alNone")},
        {"Alignment", id("taCenter")},
        {"BevelInner", id("bvNone")},
        {"BevelOuter", id("bvRaised")},
        {"BevelWidth", num(1)},
        {"BorderWidth", num(0)},
        {"BorderStyle", id("bsNone")},
        {"DragCursor", num(crDrag)},
        {"DragMode", id("dmManual")},
        {"Enabled", id("True")},
        {"Caption", none},
        {"Color", id("clBtnFace")},
        {"Ctl3D", none},
        {"Font", none},
        {"Locked", id("False")},
        {"ParentColor", id("False")},
        {"ParentCtl3D", id("True")},
        {"ParentFont", id("True")},
        {"ParentShowHint", id("True")},
        {"PopupMenu", none},
        {"ShowHint", none},
        {"TabOrder", num(-1)},
        {"TabStop", id("False")},
        {"Visible", id("True")},
        {"OnClick", none},
        {"OnResize", none},
        {"OnMove", none},
        {"OnPaint", none},
        {"OnNCHitTest", none},
        {"OnDroped", none},
        {"OnDblClick", none},
        {"OnDragDrop", none},
        {"OnDragOver", none},
        {"OnEndDrag", none},
        {"OnEnter", none},
        {"OnExit", none},
        {"OnMouseDown", none},
        {"OnMouseMove", none},
        {"OnMouseUp", none},
    };
    const std::vector<PropertyInfo>& properties = TMRPanel::classInfo().properties();
    const auto first = std::find_if(properties.begin(), properties.end(),
                                    [](const PropertyInfo& p) { return p.name == "Moveable"; });
    ASSERT_NE(first, properties.end());
    // An assertion and not an expectation, because the loop below indexes from first and would run
    // past the end of a shorter list.
    ASSERT_EQ(properties.end() - first, static_cast<std::ptrdiff_t>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const PropertyInfo& p = first[static_cast<std::ptrdiff_t>(i)];
        EXPECT_EQ(p.name, expected[i].name) << i;
        // Defaults are compared only for properties of kind Value; in the other rows the none is
        // just a filler.
        if (p.kind == PropertyInfo::Kind::Value) {
            EXPECT_EQ(p.defaultValue, expected[i].def) << p.name;
        }
    }
}

TEST(PanelClass, StoredFormLeavesOutDefaultsButAlwaysStoresItsOwnTwo) {
    std::unique_ptr<TMRPanel, FreeComponent> panel{new TMRPanel(nullptr)};
    panel->SetName("Strip");
    const std::string fresh = WriteComponent(*panel);
    EXPECT_NE(fresh.find("object Strip: TMRPanel"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("Moveable = False"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("CBorderStyle = cbsNone"), std::string::npos) << fresh;
    // This is a substring search, so "Color =" also rules out a stored ParentColor.
    for (const char* absent :
         {"Align =", "BevelOuter =", "BevelWidth =", "TabOrder =", "Visible =", "Color ="})
        EXPECT_EQ(fresh.find(absent), std::string::npos) << absent << " in\n" << fresh;

    // Each value set here differs from its default, or the writer would leave it out; Moveable and
    // CBorderStyle are written either way.
    panel->SetBevelOuter(bvNone);
    panel->SetAlign(alBottom);
    panel->SetMoveable(true);
    panel->SetCBorderStyle(cbsSizeable);
    panel->SetColor(clGray);
    const std::string changed = WriteComponent(*panel);
    for (const char* present : {"BevelOuter = bvNone", "Align = alBottom", "Moveable = True",
                                "CBorderStyle = cbsSizeable", "Color = clGray"})
        EXPECT_NE(changed.find(present), std::string::npos) << present << " in\n" << changed;

    // And it reads back through the setters.
    std::unique_ptr<TMRPanel, FreeComponent> copy{new TMRPanel(nullptr)};
    ReadComponent(*copy, changed);
    EXPECT_TRUE(copy->Moveable());
    EXPECT_EQ(copy->CBorderStyle(), cbsSizeable);
    EXPECT_EQ(copy->BevelOuter(), bvNone);
    // Reading CBorderStyle goes through the setter that recreates windows, yet a copy without a
    // parent must still end up without one.
    EXPECT_FALSE(copy->HandleAllocated());
}

} // namespace
