// SPDX-License-Identifier: GPL-3.0-or-later
// The spin edit's value rules: limits only when MaxValue != MinValue, reading the text without
// changing it, no limiting while typing, limiting when the focus leaves, and the spin buttons.
#include "ToolkitFixture.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QLineEdit>
#include <QMenu>
#include <chrono>
#include <climits>

using namespace vcl;

namespace {

// Checks how a spin edit turns text into a value, when it applies its limits and when it reports a
// change. SetUp puts two edits on a form: the first is under test and the second gives the focus
// somewhere to go. Each change event of the first adds its text to a shared list, which the tests
// clear just before the step they want to observe. Input comes in through the setters, through the
// inner line edit, or as simulated keys and clicks, and the event loop is pumped after a focus
// change so that its effects have happened before the checks.
class SpinEditTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        spin = new TSpinEdit(form);
        spin->SetParent(form);
        spin->SetBounds(10, 10, 80, 26);
        other = new TSpinEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 50, 80, 26);
        spin->OnChange = [this](TObject*) {
            changes.push_back(spin->EditText());
        };
    }

    // The spin buttons have no accessor here, so they are found as the direct child that isn't the
    // line edit. The result is null if there is none, which the callers assert against.
    QWidget* spinButtons() const {
        for (QWidget* w :
             vcl::qt::widgetOf(*spin)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QLineEdit*>(w))
                return w;
        return nullptr;
    }

    TSpinEdit* spin = nullptr;
    TSpinEdit* other = nullptr;
    std::vector<std::string> changes;
};

TEST_F(SpinEditTest, WritingValueAppliesTheLimitRuleOnlyWhenTheBoundsDiffer) {
    struct Case {
        std::int32_t min, max, written;
        const char* text;
    };
    // With 0..99, 150 becomes 99 and -5 becomes 0. Equal bounds mean no limits, whatever their
    // value, so 7..7 lets -3 through. Each expected text differs from the one before it, which
    // matters because writing the text already shown raises no event.
    for (const Case& c : {Case{0, 99, 150, "99"}, Case{0, 99, -5, "0"}, Case{0, 99, 42, "42"},
                          Case{0, 0, 150, "150"}, Case{7, 7, -3, "-3"}, Case{-10, 10, -11, "-10"},
                          Case{INT_MIN, INT_MAX, INT_MIN, "-2147483648"}}) {
        spin->SetMinValue(c.min);
        spin->SetMaxValue(c.max);
        changes.clear();
        spin->SetValue(c.written);
        EXPECT_EQ(spin->EditText(), c.text) << c.min << ".." << c.max << " <- " << c.written;
        // Exactly one event, with the limited text: the value as written must not show up first.
        EXPECT_EQ(changes, std::vector<std::string>{c.text});
    }
}

TEST_F(SpinEditTest, WritingTheValueTheTextAlreadyShowsRaisesNoChange) {
    // The frame stepping writes the current frame back from its own change handler.
    spin->SetMaxValue(99);
    struct Case {
        const char* text;
        std::int32_t written;
        std::vector<std::string> changes;
    };
    // The limited value is compared with the text, not with the number the text stands for.
    // Writing 150 over "99" is limited to 99 and changes nothing, while "+42" and "042" already
    // read as 42 but are still rewritten as "42", with one event. "abc" reads as the minimum, 0,
    // yet writing 0 replaces it.
    for (const Case& c : {Case{"42", 42, {}}, Case{"99", 150, {}}, Case{"+42", 42, {"42"}},
                          Case{"042", 42, {"42"}}, Case{"abc", 0, {"0"}}}) {
        // Setting the inner editor's text goes past the limits and raises a change event of its
        // own, so the list is cleared after it.
        vcl::qt::lineEditOf(*spin)->setText(c.text);
        changes.clear();
        spin->SetValue(c.written);
        EXPECT_EQ(changes, c.changes) << c.text << " <- " << c.written;
    }
}

TEST_F(SpinEditTest, TheFlatLookHasAOnePixelBorderAndThe3DLookASunkenEdge) {
    showForm();
    struct Case {
        bool ctl3D;
        int frame;
        QColor topLeft;
    };
    // The frame comes off both sides: the flat look leaves 78 by 24 of the 80 by 26 control, the
    // 3D look 76 by 22.
    for (const Case& c : {Case{false, 1, vcl::qt::toQColor(clWindowFrame)},
                          Case{true, 2, vcl::qt::toQColor(clBtnShadow)}}) {
        spin->SetCtl3D(c.ctl3D);
        EXPECT_EQ(spin->ClientWidth(), 80 - 2 * c.frame) << c.ctl3D;
        EXPECT_EQ(spin->ClientHeight(), 26 - 2 * c.frame) << c.ctl3D;
        // Brings the surface up to date with the new look before a pixel is read from it.
        spin->Repaint();
        EXPECT_EQ(vcl::qt::surfaceOf(*spin).pixelColor(0, 10), c.topLeft) << c.ctl3D;
    }
}

TEST_F(SpinEditTest, TheEditorShowsTheControlsColourWhetherItsOwnOrTheParents) {
    showForm();
    const QPoint inside(3, 3);
    // Reads a pixel of the inner editor as drawn, after pumping so that a pending colour change
    // has arrived.
    auto shown = [&] {
        pump();
        return vcl::qt::lineEditOf(*spin)->grab().toImage().pixelColor(inside);
    };
    spin->SetColor(clYellow);
    EXPECT_EQ(shown(), vcl::qt::toQColor(clYellow));
    form->SetColor(clAqua);
    spin->SetParentColor(true);
    EXPECT_EQ(shown(), vcl::qt::toQColor(clAqua));
    // Nothing is set on the edit this time: the form's new colour has to reach the inner editor
    // through the parent colour setting.
    form->SetColor(clLime);
    EXPECT_EQ(shown(), vcl::qt::toQColor(clLime));
    EXPECT_EQ(vcl::qt::lineEditOf(*spin)->palette().color(QPalette::Base),
              vcl::qt::toQColor(clLime));
}

TEST_F(SpinEditTest, WritingTheBoundsOnlyStoresThem) {
    // The bounds are still equal at this point, so 150 is stored without limiting.
    spin->SetValue(150);
    changes.clear();
    spin->SetMinValue(0);
    spin->SetMaxValue(99);
    // The text stays above the new maximum; it takes a later write or the focus leaving to limit
    // it.
    EXPECT_EQ(spin->EditText(), "150");
    EXPECT_EQ(spin->Value(), 150);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SpinEditTest, ReadingParsesTheTextOrGivesMinValueAndNeverChangesIt) {
    spin->SetMinValue(-4);
    spin->SetMaxValue(99);
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // One optional sign followed by digits is a number; a space, a trailing letter, a second sign
    // or a value beyond 32 bits makes the whole text invalid and gives the minimum, -4. Valid
    // numbers are returned unlimited, so 150 and -7 come back although they lie outside -4..99.
    for (const Case& c :
         {Case{"150", 150}, Case{"+12", 12}, Case{"-7", -7}, Case{"abc", -4}, Case{"", -4},
          Case{"12a", -4}, Case{" 5", -4}, Case{"-", -4}, Case{"2147483647", INT_MAX},
          Case{"2147483648", -4}, Case{"+-5", -4}, Case{"-2147483648", INT_MIN}, Case{"--5", -4}}) {
        vcl::qt::lineEditOf(*spin)->setText(c.text);
        changes.clear();
        EXPECT_EQ(spin->Value(), c.value) << c.text;
        EXPECT_EQ(spin->EditText(), c.text);
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(SpinEditTest, TypedTextIsLimitedOnlyWhenTheFocusLeaves) {
    spin->SetMaxValue(99);
    showForm();
    spin->SetFocus();
    pump();
    ASSERT_TRUE(spin->Focused());
    // With everything selected, the first key replaces the old text, which gives "1", "15" and
    // "150".
    spin->SelectAll();
    changes.clear();
    QTest::keyClicks(vcl::qt::lineEditOf(*spin), "150");
    EXPECT_EQ(changes, (std::vector<std::string>{"1", "15", "150"}));
    EXPECT_EQ(spin->Value(), 150);

    other->SetFocus();
    pump();
    EXPECT_EQ(spin->EditText(), "99");
    // Three events came from typing, and the fourth from 150 being limited to 99 as the focus
    // left.
    EXPECT_EQ(changes.size(), 4u);

    // A value within the limits is left as typed, with no further change event.
    spin->SetFocus();
    pump();
    spin->SelectAll();
    QTest::keyClicks(vcl::qt::lineEditOf(*spin), "42");
    // Cleared after the typing this time, so that just the effect of leaving is recorded.
    changes.clear();
    other->SetFocus();
    pump();
    EXPECT_EQ(spin->EditText(), "42");
    EXPECT_TRUE(changes.empty());
}

TEST_F(SpinEditTest, AMenuOrAnotherWindowTakesNoFocusFromTheForm) {
    // Opening a menu or switching windows leaves the edit the form's focused control: nothing
    // is limited until the focus moves to another control.
    spin->SetMaxValue(99);
    showForm();
    QMenu popup;
    popup.addAction("Show Frame Time Display");
    auto* window = new TForm(form);
    window->SetCaption("Another window");
    struct Case {
        const char* what;
        std::function<void()> away;
        std::function<void()> back;
    };
    // Each case takes the user away from the edit and back again, without moving the focus to
    // another control of the form.
    const Case cases[] = {
        {"a menu opens",
         [&] {
             popup.popup(vcl::qt::widgetOf(*form)->mapToGlobal(QPoint(20, 20)));
             // A failed ASSERT inside a lambda leaves the lambda alone; the test carries on with
             // the next step.
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
         },
         [&] {
             popup.close();
         }},
        {"another window is activated",
         [&] {
             window->Show();
             ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::qt::widgetOf(*window)));
         },
         [&] {
             window->Hide();
             // The form must be the active window again before the focus can move between its
             // controls.
             vcl::qt::widgetOf(*form)->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::qt::widgetOf(*form)));
         }},
    };
    for (const Case& c : cases) {
        spin->SetFocus();
        pump();
        ASSERT_TRUE(spin->Focused()) << c.what;
        spin->SelectAll();
        QTest::keyClicks(vcl::qt::lineEditOf(*spin), "150");
        changes.clear();
        c.away();
        pump();
        EXPECT_EQ(spin->EditText(), "150") << c.what;
        EXPECT_TRUE(changes.empty()) << c.what;
        c.back();
        pump();
        // Moving to another control is what finally limits the text, which shows that the limit
        // was put off and not lost.
        other->SetFocus();
        pump();
        EXPECT_EQ(spin->EditText(), "99") << c.what;
    }
}

TEST_F(SpinEditTest, EqualBoundsKeepATypedValueAfterTheFocusLeaves) {
    showForm();
    spin->SetFocus();
    pump();
    spin->SelectAll();
    // The bounds are left at their equal defaults, so there is no limit to apply when the focus
    // leaves.
    QTest::keyClicks(vcl::qt::lineEditOf(*spin), "150");
    other->SetFocus();
    pump();
    EXPECT_EQ(spin->EditText(), "150");
}

TEST_F(SpinEditTest, SpinButtonsAndArrowKeysStepThroughTheSetter) {
    spin->SetMaxValue(99);
    spin->SetIncrement(5);
    // From 90 in steps of 5: up gives 95, up again would give 100 but stops at 99, and down gives
    // 94. The arrow keys then go to 89 and back to 94.
    spin->SetValue(90);
    showForm();
    QWidget* buttons = spinButtons();
    ASSERT_NE(buttons, nullptr);
    // One widget holds both buttons, so a quarter of its height hits the upper one and three
    // quarters the lower one.
    const QPoint up(buttons->width() / 2, buttons->height() / 4);
    const QPoint down(buttons->width() / 2, buttons->height() * 3 / 4);

    QTest::mouseClick(buttons, Qt::LeftButton, {}, up);
    EXPECT_EQ(spin->Value(), 95);
    QTest::mouseClick(buttons, Qt::LeftButton, {}, up);
    EXPECT_EQ(spin->Value(), 99);
    QTest::mouseClick(buttons, Qt::LeftButton, {}, down);
    EXPECT_EQ(spin->Value(), 94);

    spin->SetFocus();
    pump();
    QTest::keyClick(vcl::qt::lineEditOf(*spin), Qt::Key_Down);
    EXPECT_EQ(spin->Value(), 89);
    QTest::keyClick(vcl::qt::lineEditOf(*spin), Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 94);

    spin->SetReadOnly(true);
    changes.clear();
    std::vector<UINT> beeps;
    {
        const testsupport::RecordedBeeps bell;
        QTest::mouseClick(buttons, Qt::LeftButton, {}, up);
        QTest::mouseClick(buttons, Qt::LeftButton, {}, down);
        QTest::keyClick(vcl::qt::lineEditOf(*spin), Qt::Key_Up);
        QTest::keyClicks(vcl::qt::lineEditOf(*spin), "1");
        // The recorder lives just for this block, so its list is copied out for the checks below.
        beeps = bell.types;
    }
    EXPECT_EQ(spin->Value(), 94);
    EXPECT_TRUE(changes.empty());
    // The two clicks and the Up key give one beep each; the typed digit gives none.
    EXPECT_EQ(beeps, (std::vector<UINT>{0, 0, 0})) << "each spin beeps, typing is just refused";
}

// An arrow button steps once per press; held down it repeats, but only after a pause, and only
// while the pointer stays over it.
TEST_F(SpinEditTest, AHeldSpinButtonRepeatsAfterAPause) {
    using namespace std::chrono;
    // Starting at 500 with a maximum of 1000 leaves room both ways, so a limit can't be what stops
    // the repeating.
    spin->SetMaxValue(1000);
    spin->SetValue(500);
    showForm();
    QWidget* buttons = spinButtons();
    ASSERT_NE(buttons, nullptr);
    const QPoint up(buttons->width() / 2, buttons->height() / 4);
    const QPoint down(buttons->width() / 2, buttons->height() * 3 / 4);

    QTest::mousePress(buttons, Qt::LeftButton, {}, up);
    QTest::mouseRelease(buttons, Qt::LeftButton, {}, up);
    pump();
    EXPECT_EQ(spin->Value(), 501) << "a click steps once";

    struct Case {
        QPoint at;
        int direction;
    };
    for (const Case& c : {Case{up, +1}, Case{down, -1}}) {
        const int before = spin->Value();
        const auto pressed = steady_clock::now();
        QTest::mousePress(buttons, Qt::LeftButton, {}, c.at);
        // The first step comes with the press itself, before any waiting or release.
        EXPECT_EQ(spin->Value(), before + c.direction);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return spin->Value() == before + 2 * c.direction; }, 20000));
        // This checks a lower bound alone, so a slow machine can't make it fail; the 20 seconds in
        // the waits are just a ceiling.
        EXPECT_GE(steady_clock::now() - pressed, 400ms) << "the first repeat came early";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return spin->Value() == before + 4 * c.direction; }, 20000));
        // Off the button the repeat pauses; back over it, it goes on.
        QTest::mouseMove(buttons, QPoint(buttons->width() / 2, buttons->height() + 20));
        // Taken after the pointer has left, so steps made before that don't count against the
        // pause.
        const int offButton = spin->Value();
        QTest::qWait(300);
        EXPECT_EQ(spin->Value(), offButton) << "it stepped with the pointer off the button";
        QTest::mouseMove(buttons, c.at);
        // Any step at all proves that the repeat has resumed, and more than one may have happened
        // by the time of the check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return spin->Value() != offButton; }, 20000));
        QTest::mouseRelease(buttons, Qt::LeftButton, {}, c.at);
        const int released = spin->Value();
        QTest::qWait(300);
        EXPECT_EQ(spin->Value(), released) << "it stepped after the release";
    }
}

TEST_F(SpinEditTest, AValueThatWouldOverflowStopsAtTheThirtyTwoBitEnds) {
    struct Case {
        std::int32_t start, increment;
        bool up;
        std::int32_t value;
    };
    // The bounds are left equal, so the 32-bit range is the one limit here. INT_MAX - 1 plus 5
    // stops at INT_MAX, and INT_MIN + 1 minus 5 at INT_MIN. The last case lands exactly on the end
    // without passing it: -1 - 2147483647 is -2147483648.
    for (const Case& c : {Case{INT_MAX - 1, 5, true, INT_MAX}, Case{INT_MIN + 1, 5, false, INT_MIN},
                          Case{-1, INT_MAX, false, INT_MIN}}) {
        spin->SetIncrement(c.increment);
        spin->SetValue(c.start);
        showForm();
        spin->SetFocus();
        pump();
        QTest::keyClick(vcl::qt::lineEditOf(*spin), c.up ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(spin->Value(), c.value) << c.start << (c.up ? " + " : " - ") << c.increment;
    }
}

} // namespace
