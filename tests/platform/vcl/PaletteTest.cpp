// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated system palette on real forms: a foreground realisation that changes it tells
// every top-level window, child controls not; a background one, or one that changes nothing,
// tells no one, so a window that repaints on the message cannot start a loop.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/SystemPalette.h"

using namespace vcl;

namespace {

win::Palette grey(int shift) {
    win::Palette palette;
    palette.entries.resize(256);
    for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>((i + shift) & 0xFF);
        palette.entries[static_cast<std::size_t>(i)] = {v, v, v, 0};
    }
    return palette;
}

using PaletteTest = ToolkitTest;

TEST_F(PaletteTest, OnlyAForegroundChangeReachesTheTopLevelForms) {
    auto* first = new PaletteListener<TForm>(form);
    auto* second = new PaletteListener<TForm>(form);
    auto* display = new PaletteListener<TPanel>(first);
    display->SetParent(first);
    first->Show();
    second->Show();
    pump();
    const HWND realizing = display->Handle();

    win::SystemPalette& system = win::SystemPalette::instance();
    struct Case {
        const char* what;
        int shift;
        bool background;
        bool told;
    };
    const Case cases[] = {
        {"background", 1, true, false},
        {"foreground, new colours", 1, false, true},
        {"foreground, the same colours again", 1, false, false},
        {"background, other colours", 2, true, false},
        {"foreground, other colours", 2, false, true},
    };
    for (const Case& c : cases) {
        first->changed.clear();
        second->changed.clear();
        const UINT entries = system.realize(grey(c.shift), realizing, c.background);
        EXPECT_EQ(entries > 0, c.told) << c.what;
        const std::vector<WPARAM> expected =
            c.told ? std::vector<WPARAM>{static_cast<WPARAM>(realizing)} : std::vector<WPARAM>{};
        EXPECT_EQ(first->changed, expected) << c.what;
        EXPECT_EQ(second->changed, expected) << c.what;
        EXPECT_TRUE(display->changed.empty()) << c.what;
    }
    EXPECT_EQ(system.entries()[10].rgbRed, 12);
}

} // namespace
