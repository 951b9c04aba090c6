// SPDX-License-Identifier: GPL-3.0-or-later
// The main form from the keyboard: Tab and Shift+Tab go round the ten movie controls in their tab
// orders, and Space clicks the focused button.
#include "platform/vcl/qt/QtWindow.h"
#include "tests/app/MovieFormFixture.h"
#include "tests/support/ReadoutFrame.h"

#include <QApplication>

using namespace vcl;

namespace movietest {
namespace {

class Keyboard : public MovieForm {
protected:
    // The control that has the focus after `key`.
    std::string press(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        pump();
        TWinControl* active = form->ActiveControl();
        return active && active->Focused() ? active->Name() : "(none)";
    }
};

TEST_F(Keyboard, TabGoesRoundTheButtonsThenTheSpinEditsAndShiftTabBack) {
    open(everydayMovie());
    focus(form->LoopBtn);
    std::vector<std::string> forward, backward;
    for (int i = 0; i < 10; ++i)
        forward.push_back(press(Qt::Key_Tab));
    for (int i = 0; i < 10; ++i)
        backward.push_back(press(Qt::Key_Backtab));
    EXPECT_EQ(forward,
              (std::vector<std::string>{"PlayBtn", "StopBtn", "StartBtn", "RRBtn", "FFBtn",
                                        "EndBtn", "FromEdit", "ToEdit", "FrameEdit", "LoopBtn"}));
    EXPECT_EQ(backward,
              (std::vector<std::string>{"FrameEdit", "ToEdit", "FromEdit", "EndBtn", "FFBtn",
                                        "RRBtn", "StartBtn", "StopBtn", "PlayBtn", "LoopBtn"}));
    // A spin edit reached by Tab has its text selected, so that typing replaces it.
    form->FrameEdit->SetValue(12);
    ASSERT_EQ(press(Qt::Key_Backtab), "FrameEdit");
    EXPECT_EQ(vcl::qt::lineEditOf(*form->FrameEdit)->selectedText(), "12");
}

TEST_F(Keyboard, SpaceOnEndAndStartGoesToTheLastAndTheFirstFrame) {
    open(everydayMovie());
    struct Case {
        TABitbtn* button;
        int frame;
    };
    for (const Case c : {Case{form->EndBtn, everydayFrames - 1}, Case{form->StartBtn, 0}}) {
        focus(c.button);
        QTest::keyClick(vcl::qt::widgetOf(*c.button), Qt::Key_Space);
        pump();
        EXPECT_EQ(testsupport::readoutFrame(readout()), c.frame) << c.button->Name();
    }
}

} // namespace
} // namespace movietest
