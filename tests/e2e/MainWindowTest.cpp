// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a private X server: its main window as a user sees it, driven from the
// keyboard, and its exit code.
#include "tests/e2e/ProgramWindow.h"
#include "tests/e2e/ScreenProbes.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

class MainWindow : public ProgramWindow {
protected:
    // A column right of every control, where only the strips' own colours show.
    static constexpr int probeX = 410;

    // The strips from the top of the client area (below the menu bar) once the screen shows
    // `expected` there, or what it last showed when it does not within a few seconds.
    std::vector<Band> clientColumn(const std::vector<Band>& expected) {
        const QImage shot = waitForScreen([&](const QImage& image) {
            return columnBands(image, probeX, menuBarHeight(image)) == expected;
        });
        if (menuBarHeight(shot) < 0)
            return {};
        return columnBands(shot, probeX, menuBarHeight(shot));
    }

    // Opens the View menu with Alt+V and chooses its `index`th item (separators not counted).
    void chooseViewItem(int index) { chooseMenuItem("v", index); }
};

TEST_F(MainWindow, ShowsItsStripsAtTheirSizes) {
    const std::vector<Band> strips{{clGray, 56}, {clBlack, 196}, {clGray, 32}, {clBlack, 16}};
    EXPECT_EQ(clientColumn(strips), strips);

    const QImage shot = screenshot();
    save(shot, "main_window.png");
    EXPECT_EQ(shot.width(), clientWidth);
    const int menuBar = shot.height() - clientHeight;
    EXPECT_GT(menuBar, 10) << "the menu bar sits above the 300-pixel client area";

    // The three captions of the top strip are lime on grey.
    for (const int left : {9, 100, 201})
        EXPECT_TRUE(containsColour(shot, QRect(left, menuBar + 5, 50, 16), clLime)) << left;

    // The bottom bar: a 3-pixel grey margin, then the seven buttons with the gap after Stop.
    const int buttonRow = menuBar + 56 + 196 + 16;
    const auto grey = [&](int x) {
        return (shot.pixel(x, buttonRow) & 0xFFFFFF) == clGray;
    };
    EXPECT_TRUE(grey(1));
    EXPECT_TRUE(grey(3 + 3 * 48 + 4)) << "the gap between Stop and Start";
    EXPECT_TRUE(grey(3 + 3 * 48 + 8 + 20 + 2 * 48 + 20 + 2)) << "right of the End button";
    for (const int middle :
         {3 + 24, 3 + 48 + 24, 3 + 96 + 24, 3 + 144 + 8 + 10, 3 + 144 + 8 + 20 + 24,
          3 + 144 + 8 + 20 + 48 + 24, 3 + 144 + 8 + 20 + 96 + 10})
        EXPECT_TRUE(containsColour(shot, QRect(middle - 5, menuBar + 252 + 4, 10, 24), 0xFFFFFF) ||
                    !grey(middle))
            << "a button at x=" << middle;
}

TEST_F(MainWindow, ViewMenuTogglesTheStripsAndTheDisplayGrows) {
    ASSERT_EQ(clientColumn({{clGray, 56}, {clBlack, 196}, {clGray, 32}, {clBlack, 16}}).size(), 4U);

    m_x.type({"Alt_L", "v"});
    std::this_thread::sleep_for(300ms);
    save(m_x.grab(m_x.geometry(m_window).adjusted(0, 0, 0, 0)), "view_menu.png");
    m_x.type({"Escape"});
    m_x.type({"Escape"});
    std::this_thread::sleep_for(300ms);

    // "Show Frame Time Display": the readout strip goes, the display takes its 16 rows.
    chooseViewItem(2);
    const std::vector<Band> noReadout{{clGray, 56}, {clBlack, 212}, {clGray, 32}};
    EXPECT_EQ(clientColumn(noReadout), noReadout);

    // "Show Frame Play Controls": the top bar goes.
    chooseViewItem(3);
    const std::vector<Band> noTopBar{{clBlack, 268}, {clGray, 32}};
    EXPECT_EQ(clientColumn(noTopBar), noTopBar);

    // "Show AVI Play Controls": the display covers the whole client area.
    chooseViewItem(4);
    const std::vector<Band> displayOnly{{clBlack, 300}};
    EXPECT_EQ(clientColumn(displayOnly), displayOnly);
    save(screenshot(), "display_only.png");

    // And back: the three strips return in their places.
    chooseViewItem(2);
    chooseViewItem(3);
    chooseViewItem(4);
    const std::vector<Band> all{{clGray, 56}, {clBlack, 196}, {clGray, 32}, {clBlack, 16}};
    EXPECT_EQ(clientColumn(all), all);
}

TEST_F(MainWindow, ExitFromTheFileMenuEndsWithCodeZero) {
    m_x.type({"Alt_L", "f"});
    std::this_thread::sleep_for(150ms);
    m_x.type({"x"});
    EXPECT_EQ(m_program->waitForExit(10s), 0);
}

TEST_F(MainWindow, ClosingTheWindowEndsWithCodeZero) {
    m_x.requestClose(m_window);
    EXPECT_EQ(m_program->waitForExit(10s), 0);
}

} // namespace
