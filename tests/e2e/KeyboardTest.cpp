// SPDX-License-Identifier: GPL-3.0-or-later
// The real program from the keyboard and with clicks of a human's length: Tab goes round the ten
// movie controls and Shift+Tab back, Space clicks the focused button, a short click on
// fast-forward moves one frame and a held one many.
#include "tests/e2e/MovieWindow.h"

#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The seven buttons of the bottom bar in client coordinates, in their tab order: inside the
// bar's 3-pixel border, Loop, Play and Stop 48 wide, an 8-pixel gap, Start 20, RR and FF 48,
// End 20.
constexpr std::array<QRect, 7> buttons{QRect(3, 255, 48, 26),   QRect(51, 255, 48, 26),
                                       QRect(99, 255, 48, 26),  QRect(155, 255, 20, 26),
                                       QRect(175, 255, 48, 26), QRect(223, 255, 48, 26),
                                       QRect(271, 255, 20, 26)};
constexpr int loop = 0, start = 3, end = 6;
constexpr int noButton = -1;
constexpr std::initializer_list<const char*> tab{"Tab"};
constexpr std::initializer_list<const char*> shiftTab{"Shift_L", "Tab"};

class Keyboard : public MovieWindow {
protected:
    // Opens the movie and puts the focus into "Goto Frame:", where no button shows the focus.
    void SetUp() override {
        MovieWindow::SetUp();
        ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());
        clickOn(frameEditText);
        waitUntilStill(m_window);
        m_unfocused = client(screenshot());
    }

    // The button that differs from its unfocused look in `clientShot`; noButton when none does,
    // -2 when more than one does.
    int focusedButton(const QImage& clientShot) const {
        int found = noButton;
        for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
            if (clientShot.copy(buttons[i]) != m_unfocused.copy(buttons[i]))
                found = found == noButton ? i : -2;
        return found;
    }

    // Presses `keys` and waits until the focus mark shows on `button` (or on none); returns the
    // button that shows it then.
    int pressFor(std::initializer_list<const char*> keys, int button) {
        m_x.type(keys);
        return focusedButton(client(waitForScreen(
            [&](const QImage& shot) { return focusedButton(client(shot)) == button; })));
    }

    QImage m_unfocused;
};

TEST_F(Keyboard, TabGoesRoundEveryControlAndShiftTabBack) {
    for (int i = loop; i <= end; ++i)
        EXPECT_EQ(pressFor(tab, i), i) << "Tab number " << i + 1;
    // Then the three spin edits, where the bar shows no focus: Tab selects each one's text, so a
    // digit typed into "Goto Frame:" shows that frame.
    EXPECT_EQ(pressFor(tab, noButton), noButton) << "Tab to Play From";
    m_x.type({"3"});
    EXPECT_EQ(pressFor(tab, noButton), noButton) << "Tab to Play To";
    m_x.type({"4"});
    EXPECT_EQ(pressFor(tab, noButton), noButton) << "Tab to Goto Frame";
    m_x.type({"5"});
    expectFrameShown(waitForFrame(5), 5);
    EXPECT_EQ(pressFor(tab, loop), loop) << "round again to Loop";

    EXPECT_EQ(pressFor(shiftTab, noButton), noButton) << "Shift+Tab to Goto Frame";
    m_x.type({"2"});
    expectFrameShown(waitForFrame(2), 2);
    EXPECT_EQ(pressFor(shiftTab, noButton), noButton) << "Shift+Tab to Play To";
    EXPECT_EQ(pressFor(shiftTab, noButton), noButton) << "Shift+Tab to Play From";
    for (int i = end; i >= loop; --i)
        EXPECT_EQ(pressFor(shiftTab, i), i) << "Shift+Tab back to button " << i;
    save(client(screenshot()), "keyboard_focus_on_loop.png");
}

TEST_F(Keyboard, SpaceOnEndAndStartShowsTheLastAndTheFirstFrame) {
    for (int i = loop; i <= end; ++i)
        ASSERT_EQ(pressFor(tab, i), i);
    m_x.type({"space"});
    expectFrameShown(waitForFrame(lastFrame), lastFrame, "keyboard_space_on_end.png");
    for (int i = end - 1; i >= start; --i)
        ASSERT_EQ(pressFor(shiftTab, i), i);
    m_x.type({"space"});
    expectFrameShown(waitForFrame(0), 0);
}

TEST_F(Keyboard, AClickOfAHumansLengthMovesOneFrameAndAHeldSecondMany) {
    m_x.movePointer(onScreen(ffButton));
    m_x.pressButton();
    std::this_thread::sleep_for(100ms);
    m_x.releaseButton();
    expectFrameShown(waitForFrame(1), 1);
    // Past the desktop's press-and-hold delay, the frame is still the one the click moved to.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(shownFrame(client(screenshot())), 1) << "the click stepped past frame 1";

    m_x.pressButton();
    std::this_thread::sleep_for(1s);
    m_x.releaseButton();
    const QImage held = client(waitForScreen([&](const QImage& shot) {
        const auto shown = shownFrame(client(shot));
        return shown && *shown >= 5;
    }));
    const auto shown = shownFrame(held);
    ASSERT_TRUE(shown);
    EXPECT_GE(*shown, 5) << "a held second moved only to frame " << *shown;
}

} // namespace
