// The program as installed into the DESTDIR, not the one in the build tree: started under a
// private X server, it shows its main window and ends with exit code 0 when the window is closed.
#include "tests/e2e/ProgramWindow.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class InstalledProgram : public e2e::ProgramWindow {};

TEST_F(InstalledProgram, ShowsItsMainWindowAndEndsWithExitCodeZeroWhenItIsClosed) {
    m_x.requestClose(m_window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
}

} // namespace
