// SPDX-License-Identifier: GPL-3.0-or-later
// The frame in the display panel: where it is placed at normal size (half the panel less half the
// frame, never left of or above the panel), stretched over the panel in fit mode, redrawn after
// palette messages, and not drawn at all without a movie or without an image.
#include "tests/app/MovieFormFixture.h"
#include "tests/support/WrittenAvi.h"

#include <QTemporaryDir>

using namespace vcl;

namespace movietest {
namespace {

// Whether every pixel of `surface` is one of the frame's pixels next to the one it stretches to,
// so that the frame covers the whole surface.
testing::AssertionResult showsFrameStretched(const QImage& surface, const ReferenceFrame& frame) {
    if (frame.bgr.empty())
        return testing::AssertionFailure() << "FFmpeg gave no frame";
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            const int sx = static_cast<int>((x + 0.5) * frame.width / surface.width());
            const int sy = static_cast<int>((y + 0.5) * frame.height / surface.height());
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int fx = sx + dx;
                    const int fy = sy + dy;
                    found = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height &&
                            (surface.pixel(x, y) & 0xFFFFFF) == (frame.at(fx, fy) & 0xFFFFFF);
                }
            if (!found)
                return testing::AssertionFailure() << "no frame pixel near (" << sx << ", " << sy
                                                   << ") shown at (" << x << ", " << y << ")";
        }
    return testing::AssertionSuccess();
}

class FrameDisplay : public MovieForm {
protected:
    // Covers the panel with `color`, as a paint from elsewhere would leave it.
    void cover(TColor color) {
        form->Display->Canvas()->Brush()->SetColor(color);
        form->Display->Canvas()->FillRect(form->Display->ClientRect());
    }
    void resizeDisplayTo(int width) {
        form->SetClientWidth(width);
        pump();
        ASSERT_EQ(form->Display->Width(), width);
        ASSERT_EQ(form->Display->Height(), 196);
    }
};

TEST_F(FrameDisplay, NormalSizeIsPlacedByHalvingPanelAndFrameSeparately) {
    // 321 x 11, uncompressed: y = 98 - 5 = 93 whatever the width.
    const std::string movie = testsupport::mediaPath("display_321x11.avi");
    const ReferenceFrame frame = referenceFrame(movie, 0, 321, 11);
    open(movie);
    struct Case {
        int panelWidth;
        int x;
    };
    // 420: 210 - 160 = 50, where (420 - 321) / 2 would be 49. Narrower than the frame: cut off at
    // the right, not centred.
    for (const Case c : {Case{419, 49}, Case{420, 50}, Case{421, 50}, Case{300, 0}}) {
        resizeDisplayTo(c.panelWidth);
        EXPECT_TRUE(showsFrameAt(display(), frame, c.x, 93)) << c.panelWidth;
    }
}

TEST_F(FrameDisplay, ATallerFrameStartsAtTheTopAndIsCutAtTheBottomUntilItFits) {
    open(everydayMovie());
    ASSERT_EQ(form->Display->Width(), 419);
    ASSERT_EQ(form->Display->Height(), 196);
    const ReferenceFrame frame = referenceFrame(everydayMovie(), 0, 320, 240);
    // x = 209 - 160 = 49, y = 98 - 120 -> 0.
    EXPECT_TRUE(showsFrameAt(display(), frame, 49, 0));

    // With the three strips hidden the panel is 419 x 300 and the frame fits: y = 150 - 120.
    form->DisplayLabelMenu->Click();
    form->PlayControlMenu->Click();
    form->AviControlMenu->Click();
    pump();
    ASSERT_EQ(form->Display->Height(), 300);
    EXPECT_TRUE(showsFrameAt(display(), frame, 49, 30));
    form->ViewFitMenu->Click();
    EXPECT_TRUE(showsFrameStretched(display(), frame));
}

TEST_F(FrameDisplay, FitModeStretchesTheFrameOverThePanel) {
    const ReferenceFrame frame = referenceFrame(everydayMovie(), 0, 320, 240);
    open(everydayMovie());
    form->ViewFitMenu->Click();
    EXPECT_TRUE(showsFrameStretched(display(), frame));
    // Whatever the panel's shape.
    resizeDisplayTo(600);
    EXPECT_TRUE(showsFrameStretched(display(), frame));

    form->ViewNormalMenu->Click();
    EXPECT_TRUE(showsFrameAt(display(), frame, 300 - 160, 0));
}

TEST_F(FrameDisplay, NothingIsDrawnWithoutAMovie) {
    EXPECT_TRUE(allBlack(display()));
    form->ViewFitMenu->Click();
    EXPECT_TRUE(allBlack(display()));
    form->ViewNormalMenu->Click();
    EXPECT_TRUE(allBlack(display()));
    resizeDisplayTo(500);
    EXPECT_TRUE(allBlack(display()));

    // The palette messages draw nothing either.
    cover(clRed);
    SendMessage(form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
    SendMessage(form->Handle(), WM_PALETTECHANGED, 0, 0);
    pump();
    EXPECT_EQ(display().pixel(0, 0) & 0xFFFFFF, 0xFF0000U);
    EXPECT_EQ(display().pixel(250, 98) & 0xFFFFFF, 0xFF0000U);
}

TEST_F(FrameDisplay, NothingIsDrawnForAFrameWithoutAnImage) {
    QTemporaryDir dir;
    const std::string unknown = (dir.path() + "/unknown.avi").toStdString();
    // A video format no decoder knows: the movie loads, its frames have no image.
    ASSERT_TRUE(writeAvi(unknown, WrittenStream{streamtypeVIDEO,
                                                videoFormat(16, 16, mmioFOURCC('X', 'Q', 'Z', '9')),
                                                {std::vector<std::uint8_t>(64, 0x5A)}}));
    open(everydayMovie());
    open(unknown);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
    EXPECT_TRUE(allBlack(display()));
    form->ViewFitMenu->Click();
    EXPECT_TRUE(allBlack(display()));
}

// A frame that cannot be decoded shows the panel's black where the frame goes, not the picture of
// the frame before it under the new frame number.
TEST_F(FrameDisplay, AFrameThatCannotBeDecodedShowsBlackNotThePreviousPicture) {
    QTemporaryDir dir;
    const std::string cut = (dir.path() + "/cut.avi").toStdString();
    // 16 x 16 at 24 bits: frame 0 whole, frame 1 cut short.
    ASSERT_TRUE(writeAvi(cut, WrittenStream{streamtypeVIDEO,
                                            videoFormat(16, 16),
                                            {std::vector<std::uint8_t>(16 * 16 * 3, 0x80),
                                             std::vector<std::uint8_t>(7, 0x80)}}));
    open(cut);
    EXPECT_EQ(display().pixel(209, 98) & 0xFFFFFF, 0x808080U);
    for (const bool fit : {false, true}) {
        (fit ? form->ViewFitMenu : form->ViewNormalMenu)->Click();
        form->FrameEdit->SetValue(0);
        form->FrameEdit->SetValue(1);
        EXPECT_EQ(readout(), " FRAME:1 TIME: 0:0");
        EXPECT_TRUE(allBlack(display())) << (fit ? "fit" : "normal");
    }
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(FrameDisplay, PaletteMessagesDrawTheFrameAgain) {
    const ReferenceFrame frame = referenceFrame(everydayMovie(), 0, 320, 240);
    open(everydayMovie());
    for (const UINT message : {WM_QUERYNEWPALETTE, WM_PALETTECHANGED}) {
        cover(clBlack);
        ASSERT_TRUE(allBlack(display()));
        SendMessage(form->Handle(), message, 0, 0);
        EXPECT_TRUE(showsFrameAt(display(), frame, 49, 0)) << message;
    }
}

} // namespace
} // namespace movietest
