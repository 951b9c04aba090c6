// SPDX-License-Identifier: GPL-3.0-or-later
// What Qt's accessibility (and through it a screen reader) sees of the controls: roles and names
// (a button by its hint, a spin edit by the label before it), the tree that follows the controls,
// a press that clicks as the mouse does, a spin edit's value and range. The offscreen platform
// has no accessibility bridge, so what is announced is tested through AT-SPI under Xvfb.
#include "ToolkitFixture.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QAccessible>
#include <QLineEdit>
#include <limits>

using namespace vcl;

namespace {

class AccessibilityTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        panel = new TPanel(form);
        panel->SetBounds(0, 0, 400, 100);
        panel->SetParent(form);
        above = label(10, 5, "&Play From:");
        left = label(200, 40, "Step:");
        // Beside and below the spin edit: neither names it.
        label(10, 80, "Below");
        label(300, 40, "Right");
        spin = new TSpinEdit(form);
        spin->SetBounds(10, 24, 80, 26);
        spin->SetParent(panel);
        button = new TBitBtn(form);
        button->SetBounds(240, 36, 48, 26);
        button->SetHint("Step forward");
        button->SetParent(panel);
        showForm();
    }

    TLabel* label(int x, int y, const char* caption) {
        auto* l = new TLabel(form);
        l->SetBounds(x, y, 60, 16);
        l->SetAutoSize(false);
        l->SetCaption(caption);
        l->SetParent(panel);
        return l;
    }

    static QAccessibleInterface* of(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget);
    }

    TPanel* panel = nullptr;
    TLabel* above = nullptr;
    TLabel* left = nullptr;
    TSpinEdit* spin = nullptr;
    TBitBtn* button = nullptr;
};

TEST_F(AccessibilityTest, ControlsHaveTheRolesAndNamesOfWhatTheyStandFor) {
    struct Case {
        QWidget* widget;
        QAccessible::Role role;
        const char* name;
    };
    form->SetCaption("Main");
    const Case cases[] = {
        {vcl::qt::widgetOf(*form), QAccessible::Window, "Main"},
        {vcl::qt::widgetOf(*panel), QAccessible::Grouping, ""},
        {vcl::qt::widgetOf(*above), QAccessible::StaticText, "Play From:"},
        // The spin edit is seen where it takes the focus, in its line edit.
        {vcl::qt::lineEditOf(*spin), QAccessible::SpinBox, "Play From:"},
        {vcl::qt::widgetOf(*button), QAccessible::Button, "Step forward"},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* item = of(c.widget);
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->role(), c.role) << c.name;
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), c.name);
    }
    // A button with a caption is named by it and described by its hint.
    button->SetCaption("&Next");
    EXPECT_EQ(of(vcl::qt::widgetOf(*button))->text(QAccessible::Name), "Next");
    EXPECT_EQ(of(vcl::qt::widgetOf(*button))->text(QAccessible::Description), "Step forward");
    // Without a label above it, the label on its left names a control.
    spin->SetBounds(260, 40, 80, 26);
    EXPECT_EQ(of(vcl::qt::lineEditOf(*spin))->text(QAccessible::Name), "Step:");
}

TEST_F(AccessibilityTest, TheTreeFollowsTheControls) {
    QAccessibleInterface* group = of(vcl::qt::widgetOf(*panel));
    std::vector<QObject*> children;
    for (int i = 0; i < group->childCount(); ++i)
        children.push_back(group->child(i)->object());
    const std::vector<QObject*> expected = {vcl::qt::widgetOf(*above),
                                            vcl::qt::widgetOf(*left),
                                            vcl::qt::widgetOf(*panel->Controls(2)),
                                            vcl::qt::widgetOf(*panel->Controls(3)),
                                            vcl::qt::lineEditOf(*spin),
                                            vcl::qt::widgetOf(*button)};
    EXPECT_EQ(children, expected);
    QAccessibleInterface* edit = of(vcl::qt::lineEditOf(*spin));
    EXPECT_EQ(edit->parent(), group);
    EXPECT_EQ(edit->childCount(), 0);
    EXPECT_EQ(group->indexOfChild(edit), 4);
    EXPECT_EQ(group->parent(), of(vcl::qt::widgetOf(*form)));
}

TEST_F(AccessibilityTest, PressClicksTheButtonAsTheMouseDoes) {
    std::vector<std::string> heard;
    button->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        heard.push_back("down " + std::to_string(b == mbLeft) + " " + std::to_string(x) + "," +
                        std::to_string(y));
        // A loop of its own handles the release, as the stepping buttons do.
        pump();
    };
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        heard.push_back("up");
    };
    button->OnClick = [&](TObject*) {
        heard.push_back("click");
    };
    QAccessibleActionInterface* actions = of(vcl::qt::widgetOf(*button))->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(heard.empty()) << "the press waits for the event loop, as a click does";
    pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"down 1 24,13", "click", "up"}));
    EXPECT_TRUE(button->Focused());

    heard.clear();
    button->SetEnabled(false);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    pump();
    EXPECT_TRUE(heard.empty());
}

TEST_F(AccessibilityTest, ASpinEditHasItsValueAndRange) {
    spin->SetMinValue(0);
    spin->SetMaxValue(99);
    spin->SetValue(7);
    QAccessibleInterface* item = of(vcl::qt::lineEditOf(*spin));
    QAccessibleValueInterface* value = item->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue(), 7);
    EXPECT_EQ(value->minimumValue(), 0);
    EXPECT_EQ(value->maximumValue(), 99);
    EXPECT_EQ(item->text(QAccessible::Value), "7");
    value->setCurrentValue(150);
    EXPECT_EQ(spin->Value(), 99) << "set through the limits, as Value is";
    item->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(spin->Value(), 98);
    // Equal limits limit nothing: the range is every 32-bit value.
    spin->SetMaxValue(0);
    EXPECT_EQ(value->maximumValue(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(value->minimumValue(), std::numeric_limits<std::int32_t>::min());
}

} // namespace
