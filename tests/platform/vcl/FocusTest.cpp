// SPDX-License-Identifier: GPL-3.0-or-later
// OnEnter and OnExit: raised when the focus moves from one control of a form to another, not
// when a menu opens or another window is activated, and never for a control being destroyed.
#include "ToolkitFixture.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <map>

using namespace vcl;

namespace {

// Three spin edits stand in a column beside a button, and their handlers write to one event log.
// Each test starts with the first edit focused and the log empty.
class FocusTest : public ToolkitTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the controls below are created with `form` as
        // owner and parent.
        ToolkitTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            auto* edit = new TSpinEdit(form);
            edit->SetName("Edit" + std::to_string(i));
            edit->SetBounds(10, 10 + 40 * i, 80, 26);
            edit->SetParent(form);
            edit->OnEnter = [this](TObject* s) {
                events.push_back("enter " + static_cast<TComponent*>(s)->Name());
            };
            edit->OnExit = [this](TObject* s) {
                events.push_back("exit " + static_cast<TComponent*>(s)->Name());
            };
            edits.push_back(edit);
        }
        button = new TBitBtn(form);
        button->SetName("Button");
        button->SetBounds(200, 10, 48, 26);
        button->SetParent(form);
        // The button logs its entry but has no exit handler, so leaving it leaves no trace in
        // `events`.
        button->OnEnter = [this](TObject*) {
            events.push_back("enter Button");
        };
        showForm();
        edits[0]->SetFocus();
        // Events are processed before the log is cleared, so that the entry into the first edit,
        // raised by this set-up, does not show up in a test's list.
        pump();
        events.clear();
    }

    std::vector<TSpinEdit*> edits;
    TBitBtn* button = nullptr;
    std::vector<std::string> events;
};

TEST_F(FocusTest, MovingBetweenControlsExitsTheOldAndEntersTheNew) {
    ASSERT_EQ(form->ActiveControl(), edits[0]);
    edits[2]->SetFocus();
    pump();
    // The key goes to the line edit inside the spin edit, since that inner widget is the one that
    // takes keyboard input.
    QTest::keyClick(vcl::qt::lineEditOf(*edits[2]), Qt::Key_Tab);
    pump();
    // Tab has already put the focus on the button, so this click must add no second "enter
    // Button". Edit1 is never focused and so has no events either.
    QTest::mouseClick(vcl::qt::widgetOf(*button), Qt::LeftButton, {}, QPoint(10, 10));
    pump();
    EXPECT_EQ(events,
              (std::vector<std::string>{"exit Edit0", "enter Edit2", "exit Edit2", "enter Button"}))
        << "Tab from the last edit goes to the button, the next in tab order";
    EXPECT_EQ(form->ActiveControl(), button);
}

TEST_F(FocusTest, TabFollowsTheTabOrderNotTheOrderOfCreation) {
    struct Case {
        int orders[3];
        int path[3]; // the edits Tab visits, starting at the first
    };
    // `orders[i]` is the tab order given to edit i, and `path` is the sequence that follows from
    // it. With orders 0, 2, 1, edit 2 holds order 1 and so comes before edit 1, giving the path 0,
    // 2, 1.
    for (const Case& c : {Case{{2, 1, 0}, {2, 1, 0}}, Case{{0, 2, 1}, {0, 2, 1}}}) {
        for (int i = 0; i < 3; ++i)
            edits[static_cast<std::size_t>(i)]->SetTabOrder(c.orders[i]);
        // The button takes the last place, so that it does not come between the edits.
        button->SetTabOrder(3);
        TSpinEdit* at = edits[static_cast<std::size_t>(c.path[0])];
        at->SetFocus();
        pump();
        for (int step = 1; step < 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            pump();
            EXPECT_EQ(form->ActiveControl(), edits[static_cast<std::size_t>(c.path[step])])
                << c.orders[0] << c.orders[1] << c.orders[2] << " step " << step;
        }
    }
}

// Tab goes through the form's tab stops in tab order, depth first through the panels by their own
// tab orders, round the end and back with Shift+Tab, passing over disabled controls and the
// panels themselves; a spin edit is one stop, however many widgets it is made of.
TEST_F(FocusTest, TabGoesRoundEveryControlByTheTabOrdersOfItsParents) {
    // The fixture's own controls are removed so that the two panels hold all the tab stops.
    // `edits` and `button` point at deleted objects from here on and must not be used.
    for (TSpinEdit* edit : edits)
        delete edit;
    delete button;
    // Panel "B" first by its tab order, then panel "A"; inside each, the tab orders decide.
    auto* a = new TPanel(form);
    a->SetParent(form);
    a->SetBounds(0, 0, 400, 100);
    a->SetTabOrder(1);
    auto* b = new TPanel(form);
    b->SetParent(form);
    b->SetBounds(0, 150, 400, 100);
    b->SetTabOrder(0);
    std::map<TWinControl*, std::string> names;
    // The parent is set before the tab order, because the order counts among the children of one
    // parent. The creation order and the positions differ from the tab orders, so neither can
    // produce the expected path by chance.
    const auto add = [&](TWinControl* control, TPanel* parent, const std::string& name, int x,
                         int order) {
        control->SetParent(parent);
        control->SetBounds(x, 10, 80, 26);
        control->SetTabOrder(order);
        names[control] = name;
        return control;
    };
    add(new TSpinEdit(form), a, "A1", 10, 1);
    add(new TSpinEdit(form), a, "A0", 100, 0);
    add(new TSpinEdit(form), a, "A2", 200, 2);
    add(new TBitBtn(form), b, "B0", 10, 0);
    TWinControl* disabled = add(new TBitBtn(form), b, "B1", 100, 1);
    add(new TBitBtn(form), b, "B2", 200, 2);
    disabled->SetEnabled(false);
    pump();
    // A control is named only if it is the form's active control and really has the focus;
    // otherwise the result is "(none)".
    const auto focused = [&] {
        TWinControl* active = form->ActiveControl();
        return active && active->Focused() ? names[active] : std::string("(none)");
    };
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        pump();
        return focused();
    };
    for (auto& [control, name] : names)
        if (name == "B0")
            control->SetFocus();
    pump();
    ASSERT_EQ(focused(), "B0");
    std::vector<std::string> forward, backward;
    // There are five enabled stops, so six presses go once round and one further, which shows the
    // wrap from "A2" back to "B0". "B1" is disabled and must not appear.
    for (int i = 0; i < 6; ++i)
        forward.push_back(press(Qt::Key_Tab));
    // The way back starts at "B2", where the forward run ended.
    for (int i = 0; i < 6; ++i)
        backward.push_back(press(Qt::Key_Backtab));
    EXPECT_EQ(forward, (std::vector<std::string>{"B2", "A0", "A1", "A2", "B0", "B2"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"B0", "A2", "A1", "A0", "B2", "B0"}));
}

TEST_F(FocusTest, AMenuOrAnotherWindowIsNoMoveBetweenControls) {
    QMenu popup;
    popup.addAction("Item");
    // `popup` returns at once, unlike `exec`, so the test can wait for the menu and close it
    // itself.
    popup.popup(vcl::qt::widgetOf(*form)->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    pump();
    popup.close();
    pump();
    auto* other = new TForm(form);
    other->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::qt::widgetOf(*other)));
    other->Hide();
    vcl::qt::widgetOf(*form)->activateWindow();
    // Activation is carried out by the window system and may arrive late, so the test waits for it
    // before it looks at the log.
    ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::qt::widgetOf(*form)));
    pump();
    // The message is evaluated only when the check fails, so `front` is not called on an empty
    // list.
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_EQ(form->ActiveControl(), edits[0]);
}

TEST_F(FocusTest, DestroyingTheFocusedControlRaisesNothingForIt) {
    delete edits[0];
    // The slot is cleared so that no pointer to the deleted edit is left behind.
    edits[0] = nullptr;
    pump();
    EXPECT_EQ(form->ActiveControl(), nullptr);
    edits[1]->SetFocus();
    pump();
    // The log holds no "exit Edit0", neither from the deletion nor from the later move to Edit1.
    EXPECT_EQ(events, std::vector<std::string>{"enter Edit1"});
    EXPECT_EQ(form->ActiveControl(), edits[1]);
}

} // namespace
