// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's and the metainfo's picture: the real program under a private X server, a
// movie opened through its own open dialog and stepped to a frame with a busy readout, the main
// window saved as the screen shows it, menu bar included. Run by the `screenshot` target; not a
// test of CTest's.
#include "tests/e2e/ProgramWindow.h"
#include "tests/e2e/ScreenProbes.h"
#include "tests/support/FfmpegReference.h"

#include <gtest/gtest.h>

namespace {

class Screenshot : public e2e::ProgramWindow {};

TEST_F(Screenshot, OfTheMainWindowWithAMovieOpen) {
    // The text box of the "Goto Frame:" spin edit, and a point of the display panel.
    constexpr QPoint frameEditText(201 + 25, 24 + 13);
    constexpr QPoint displayMiddle(209, 56 + 98);

    ASSERT_TRUE(chooseFileThroughMenu("f", 0, "Open — Stillpick 1",
                                      testsupport::mediaPath("screenshot_320x180.avi")))
        << "the dialog did not take the movie";

    const auto framed = [&](const QImage& shot) {
        const QPoint middle = displayMiddle + QPoint(0, menuBarHeight(shot));
        return (shot.pixel(middle) & 0xFFFFFF) != e2e::clBlack;
    };
    ASSERT_TRUE(framed(waitForScreen(framed))) << "no frame shown";

    m_x.focus(m_window);
    clickOn(frameEditText);
    m_x.type({"Control_L", "a"});
    m_x.typeText("47");
    m_x.movePointer(onScreen(displayMiddle));
    waitUntilStill(m_window);

    const QImage shot = screenshot();
    ASSERT_TRUE(shot.save(STILLPICK_SCREENSHOT)) << "cannot write " << STILLPICK_SCREENSHOT;
    std::cout << "wrote " << STILLPICK_SCREENSHOT << " (" << shot.width() << " x " << shot.height()
              << ")\n";
}

} // namespace
