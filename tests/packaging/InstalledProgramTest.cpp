// SPDX-License-Identifier: GPL-3.0-or-later
// The program as installed into the DESTDIR, not the one in the build tree: started under a
// private X server, it shows its main window, which a dock matches to the desktop entry by its
// window class, and it ends with exit code 0 when the window is closed.
#include "tests/e2e/ProgramWindow.h"
#include "tests/packaging/InstalledFiles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

class InstalledProgram : public e2e::ProgramWindow {
protected:
    // The class of the window's WM_CLASS property, as a window manager reads it.
    std::string windowClass() {
        const std::unique_ptr<Display, int (*)(Display*)> display(
            XOpenDisplay(m_server.display().c_str()), XCloseDisplay);
        if (!display)
            return {};
        XClassHint hint{};
        if (XGetClassHint(display.get(), m_window, &hint) == 0)
            return {};
        std::string result = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
        return result;
    }
};

TEST_F(InstalledProgram, ShowsItsMainWindowWithTheDesktopEntrysWindowClass) {
    const auto entry = packaging::desktopEntry(std::filesystem::path(STILLPICK_DESTDIR) / "usr" /
                                               packaging::desktopEntryPath());
    ASSERT_TRUE(entry.contains("StartupWMClass"));
    EXPECT_EQ(windowClass(), entry.at("StartupWMClass"));
}

TEST_F(InstalledProgram, EndsWithExitCodeZeroWhenItsWindowIsClosed) {
    m_x.requestClose(m_window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
}

} // namespace
