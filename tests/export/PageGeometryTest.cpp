// SPDX-License-Identifier: GPL-3.0-or-later
// The printed size and place of a frame, for every example of the two modes, and sizes past 16
// bits that a printer of high resolution asks for.
#include "export/PageGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(PageGeometry, ScalesAndCentresEachExample) {
    struct Case {
        PrintScaling mode;
        std::int32_t bw, bh, PW, PH, SW;
        std::int32_t W, H, X, Y;
    };
    using enum PrintScaling;
    const Case cases[] = {
        {ToFit, 320, 240, 2400, 3150, 640, 2400, 1800, 0, 675},
        {AsSeen, 320, 240, 2400, 3150, 640, 1200, 900, 600, 1125},
        // 240 x 9.84375 = 2362.5: the half goes to the even neighbour.
        {ToFit, 320, 240, 3150, 2400, 640, 3150, 2362, 0, 19},
        {AsSeen, 320, 240, 3150, 2400, 640, 1575, 1181, 787, 609},
        {ToFit, 176, 144, 2400, 3150, 640, 2400, 1964, 0, 593},
        // 120 x 2.34375 = 281.25 truncates.
        {AsSeen, 160, 120, 2400, 3150, 1024, 375, 281, 1012, 1434},
        // Square frames span the page height, overhanging both side edges equally.
        {ToFit, 240, 240, 2400, 3150, 640, 3150, 3150, -375, 0},
        // Taller than wide.
        {ToFit, 100, 300, 2400, 3150, 640, 1050, 3150, 675, 0},
        // Wider than the screen: wider than the page too.
        {AsSeen, 1280, 720, 2400, 3150, 640, 4800, 2700, -1200, 225},
        // 13.5 rounds to 14 (even), 12.5 to 12 (even).
        {ToFit, 4, 3, 18, 100, 640, 18, 14, 0, 43},
        {ToFit, 5, 6, 100, 15, 640, 12, 15, 44, 0},
        // A page of 1200 dots per inch: sides past 32767 that 16 bits would wrap.
        {ToFit, 240, 240, 9600, 40800, 640, 40800, 40800, -15600, 0},
        {AsSeen, 1920, 1080, 9600, 12600, 640, 28800, 16200, -9600, -1800},
    };
    for (const Case& c : cases) {
        const PrintSize size = ScaledFrameSize(c.mode, c.bw, c.bh, c.PW, c.PH, c.SW);
        const std::string name = std::to_string(c.bw) + "x" + std::to_string(c.bh) + " on " +
                                 std::to_string(c.PW) + "x" + std::to_string(c.PH) +
                                 (c.mode == ToFit ? " to fit" : " as seen");
        EXPECT_EQ(size, (PrintSize{c.W, c.H})) << name << ": " << size.W << " x " << size.H;
        EXPECT_EQ(PageCenterOffset(c.PW, size.W), c.X) << name;
        EXPECT_EQ(PageCenterOffset(c.PH, size.H), c.Y) << name;
    }
}

TEST(PageGeometry, OddNegativeDifferencesDivideTowardZero) {
    EXPECT_EQ(PageCenterOffset(2400, 3151), -375);
    EXPECT_EQ(PageCenterOffset(2400, 2401), 0);
    EXPECT_EQ(PageCenterOffset(2401, 2400), 0);
}

} // namespace
