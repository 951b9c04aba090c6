// OnEnter and OnExit: raised when the focus moves from one control of a form to another, not
// when a menu opens or another window is activated, and never for a control being destroyed.
#include "ToolkitFixture.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Spin.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

using namespace vcl;

namespace {

class FocusTest : public ToolkitTest {
protected:
    void SetUp() override {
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
        button->OnEnter = [this](TObject*) {
            events.push_back("enter Button");
        };
        showForm();
        edits[0]->SetFocus();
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
    QTest::keyClick(edits[2]->lineEdit(), Qt::Key_Tab);
    pump();
    QTest::mouseClick(button->widget(), Qt::LeftButton, {}, QPoint(10, 10));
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
    for (const Case& c : {Case{{2, 1, 0}, {2, 1, 0}}, Case{{0, 2, 1}, {0, 2, 1}}}) {
        for (int i = 0; i < 3; ++i)
            edits[static_cast<std::size_t>(i)]->SetTabOrder(c.orders[i]);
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

TEST_F(FocusTest, AMenuOrAnotherWindowIsNoMoveBetweenControls) {
    QMenu popup;
    popup.addAction("Item");
    popup.popup(form->widget()->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    pump();
    popup.close();
    pump();
    auto* other = new TForm(form);
    other->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other->widget()));
    other->Hide();
    form->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    pump();
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_EQ(form->ActiveControl(), edits[0]);
}

TEST_F(FocusTest, DestroyingTheFocusedControlRaisesNothingForIt) {
    delete edits[0];
    edits[0] = nullptr;
    pump();
    EXPECT_EQ(form->ActiveControl(), nullptr);
    edits[1]->SetFocus();
    pump();
    EXPECT_EQ(events, std::vector<std::string>{"enter Edit1"});
    EXPECT_EQ(form->ActiveControl(), edits[1]);
}

} // namespace
