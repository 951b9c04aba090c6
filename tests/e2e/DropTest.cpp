// SPDX-License-Identifier: GPL-3.0-or-later
// Files dragged from another program onto the real program's window, through the X server's drag
// and drop: the window takes them wherever they land, its panels and spin edits taking none
// themselves, and the first of them opens as if chosen in the open dialog.
#include "tests/e2e/MovieWindow.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

class DropOnTheWindow : public MovieWindow {
protected:
    // Drags `files` from a Qt program of the test's own, in steps as a hand would, to `clientPoint`
    // of the main window and drops them there.
    void drop(const std::vector<std::string>& files, QPoint clientPoint) {
        std::vector<std::string> argv{STILLPICK_DRAG_SOURCE};
        argv.insert(argv.end(), files.begin(), files.end());
        m_source.emplace(argv, std::map<std::string, std::string>{
                                   {"DISPLAY", m_server.display()},
                                   {"QT_QPA_PLATFORM", "xcb"},
                                   {"XDG_RUNTIME_DIR", m_home.path().toStdString()}});
        const auto window = m_x.waitForWindow("Drag source", 20s);
        ASSERT_TRUE(window) << "the drag source shows no window";
        const QPoint start = m_x.geometry(*window).center();
        m_x.movePointer(start);
        std::this_thread::sleep_for(100ms);
        m_x.pressButton();
        const QPoint end = onScreen(clientPoint);
        constexpr int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_for(30ms);
            m_x.movePointer(start + (end - start) * i / steps);
        }
        // The drop goes where the target last said it takes a copy: the source tells when it has.
        EXPECT_TRUE(m_x.waitForWindow("Drag source: copy", 10s)) << "the window takes no copy";
        m_x.releaseButton();
    }

    // Whether the drag's source saw its files copied, not moved, by the drop.
    bool copyTaken() { return m_source && m_source->waitForExit(10s) == 0; }

    std::string textFile() {
        const std::string path = m_home.path().toStdString() + "/notes.txt";
        std::ofstream(path) << "Not a movie.\n";
        return path;
    }

    std::optional<ChildProcess> m_source;
};

TEST_F(DropOnTheWindow, AMovieDroppedOnTheDisplayOpens) {
    const QPoint displayMiddle = displayPanel.center();
    ASSERT_NO_FATAL_FAILURE(drop({m_movie}, displayMiddle));
    expectFrameShown(waitForFrame(0), 0, "dropped_frame_0.png");
    EXPECT_TRUE(copyTaken());
}

// The movie named on the command line is open, so that the spin edits take input.
class DropOnTheWindowWithAMovie : public DropOnTheWindow {
protected:
    DropOnTheWindowWithAMovie() { m_arguments = {m_movie}; }
};

TEST_F(DropOnTheWindowWithAMovie, OfSeveralFilesDroppedOnASpinEditTheFirstOpens) {
    // The text box of the "Goto Frame:" spin edit.
    constexpr QRect frameEditBox(201 + 3, 24 + 3, 56, 20);
    const QImage atStart = waitForFrame(0);
    expectFrameShown(atStart, 0);
    clickOn(endButton);
    expectFrameShown(waitForFrame(lastFrame), lastFrame);
    // Had the text file opened, its message box would stand instead of the reloaded movie.
    ASSERT_NO_FATAL_FAILURE(drop({m_movie, textFile()}, frameEditText));
    const QImage reloaded = waitForFrame(0);
    expectFrameShown(reloaded, 0, "dropped_on_spin_edit.png");
    EXPECT_TRUE(copyTaken());
    // The spin edit took none of the dragged text: it reads 0, as at the start (a text cursor
    // may stand in it now).
    EXPECT_LE(differingPixels(reloaded, frameEditBox, atStart.copy(frameEditBox)), 2 * 20);
}

} // namespace
