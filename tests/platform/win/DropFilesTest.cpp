// SPDX-License-Identifier: GPL-3.0-or-later
// The names of a drop as a WM_DROPFILES handler reads them: their number, each name's length, a
// name cut to fit a short buffer, nothing past the last file or after DragFinish.
#include "platform/win/shellapi.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(DropFiles, QueriesAnswerAsAHandlerReadsThemUntilTheDropIsFinished) {
    const std::string first = "/films/Überfahrt.avi";
    const HDROP drop = win::makeDrop({first, "/films/b.avi"});
    ASSERT_NE(drop, HDROP{});
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2U);
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), first.size());

    struct Case {
        UINT index;
        UINT size;
        std::string read; // what the buffer holds, the result its length; none: untouched
    };
    const Case cases[] = {
        {0, 64, first},
        {0, static_cast<UINT>(first.size() + 1), first},
        {0, 8, first.substr(0, 7)},
        {1, 64, "/films/b.avi"},
        {1, 1, ""},
        {2, 64, std::string(64, 'x')},
    };
    for (const Case& c : cases) {
        std::string buffer(64, 'x');
        const UINT copied = DragQueryFile(drop, c.index, buffer.data(), c.size);
        EXPECT_EQ(copied, c.index < 2 ? c.read.size() : 0U) << c.index << " into " << c.size;
        EXPECT_EQ(buffer.c_str(), c.read) << c.index << " into " << c.size;
    }

    // Another drop meanwhile is a drop of its own.
    const HDROP other = win::makeDrop({"/other.avi"});
    EXPECT_NE(other, drop);
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0U);
    char buffer[16] = "untouched";
    EXPECT_EQ(DragQueryFile(drop, 0, buffer, sizeof buffer), 0U);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(DragQueryFile(other, 0xFFFFFFFF, nullptr, 0), 1U);
    DragFinish(other);
}

} // namespace
