// SPDX-License-Identifier: GPL-3.0-or-later
// A movie named from outside the program, on its command line or by a drop of files on its window,
// opens as one chosen in the open dialog does: the same messages, the same reload of the earlier
// movie when it cannot be used, the same first frame. Of several files dropped the first opens,
// and the drop's names are let go once read.
#include "platform/win/shellapi.h"
#include "tests/app/MovieFormFixture.h"
#include "tests/support/TestNames.h"

#include <fstream>

using namespace vcl;

namespace movietest {
namespace {

enum class Way { Dialog, CommandLine, Drop };

void PrintTo(Way way, std::ostream* out) {
    *out << (way == Way::Dialog ? "Dialog" : way == Way::CommandLine ? "CommandLine" : "Drop");
}

class OpenFromOutside : public MovieFormWithFolder, public testing::WithParamInterface<Way> {
protected:
    // Opens `files` the way of the test; the dialog and the command line take the first alone.
    void openByTheWay(const std::vector<std::string>& files) {
        switch (GetParam()) {
        case Way::Dialog:
            open(files.front());
            return;
        case Way::CommandLine:
            form->OpenWhenShown(files.front());
            break;
        case Way::Drop:
            m_drop = win::makeDrop(files);
            ASSERT_TRUE(PostMessage(form->Handle(), WM_DROPFILES, static_cast<WPARAM>(m_drop), 0));
            break;
        }
        // Nothing happens before the message loop runs.
        EXPECT_EQ(readout(), m_readoutBefore);
        pump();
    }

    void SetUp() override {
        MovieFormWithFolder::SetUp();
        std::ofstream(path("notes.avi")) << "These are notes, not a movie.\n";
    }

    std::string m_readoutBefore;
    HDROP m_drop{};
};

TEST_P(OpenFromOutside, AMovieOpensAtItsFirstFrame) {
    openByTheWay({everydayMovie(), path("notes.avi")});
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
    EXPECT_EQ(form->ToEdit->Value(), everydayFrames - 1);
    EXPECT_TRUE(form->FrameMenu->Enabled());
    EXPECT_TRUE(movieControlsEnabled(true));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(DragQueryFile(m_drop, 0xFFFFFFFF, nullptr, 0), 0U) << "the drop was not finished";
}

TEST_P(OpenFromOutside, AFileThatIsNotAMovieIsReportedAndTheEarlierMovieReloaded) {
    open(everydayMovie());
    click(form->EndBtn);
    m_readoutBefore = readout();
    ASSERT_EQ(m_readoutBefore, " FRAME:59 TIME: 0:3");
    const std::string notes = path("notes.avi");
    openByTheWay({notes, everydayMovie()});
    EXPECT_EQ(takeMessages(), std::vector<std::string>{" Unable to Open " + notes});
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
    EXPECT_TRUE(movieControlsEnabled(true));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenFromOutside,
                         testing::Values(Way::Dialog, Way::CommandLine, Way::Drop),
                         testsupport::PrintedName());

} // namespace
} // namespace movietest
