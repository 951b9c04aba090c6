// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures on the attached window: FFmpeg's frame at the destination, stretched to it, moved at
// once by a new destination also while nothing plays.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtWindow.h"
#include "tests/platform/mci/MciFixture.h"

#include <QTest>

namespace mcitest {
namespace {

using namespace std::chrono_literals;

using MciPresentation = DeviceTest;

TEST_F(MciPresentation, DrawsFfmpegsFrameAtTheDestination) {
    // The last two numbers are width and height, not the right and bottom edges: the picture
    // covers x 10 to 73 and y 20 to 67.
    ASSERT_EQ(putDestination(device, {10, 20, 64, 48}), MMSYSERR_NOERROR);
    ASSERT_EQ(playAndWait(7, 7).code, MCI_NOTIFY_SUCCESSFUL);
    // A range of one frame leaves frame 7 as the final picture. The wait allows for a paint that
    // comes after the notification.
    ASSERT_TRUE(pumpUntil([&] { return frameShown(window.surface(), {10, 20}) == 7; }));
    // Nothing outside the destination.
    const QImage& surface = window.surface();
    // These pixels lie just left of, just above and diagonally past the picture, the last at 10 +
    // 64 and 20 + 48. They keep the black of a new TestWindow.
    EXPECT_EQ(surface.pixel(9, 20), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(10, 19), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(74, 68), qRgb(0, 0, 0));
}

TEST_F(MciPresentation, WithoutADestinationDrawsAtTheMoviesSizeAtTheOrigin) {
    ASSERT_EQ(playAndWait(3, 3).code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_TRUE(pumpUntil([&] { return frameShown(window.surface()) == 3; }));
    // The picture is 64 wide, so x = 64 is the first column to its right.
    EXPECT_EQ(window.surface().pixel(64, 0), qRgb(0, 0, 0));
}

TEST_F(MciPresentation, StretchesThePictureToTheDestination) {
    ASSERT_EQ(putDestination(device, {0, 0, 128, 96}), MMSYSERR_NOERROR);
    ASSERT_EQ(playAndWait(11, 11).code, MCI_NOTIFY_SUCCESSFUL);
    const QImage& expected = pictureFrames().at(11);
    ASSERT_TRUE(pumpUntil([&] {
        // Twice the size: each source pixel covers two by two.
        const QImage shown = window.surface().copy(0, 0, 128, 96);
        // Compares two opposite corners of each doubled pixel: source (5, 3) must appear at (10,
        // 6) and (11, 7). Smoothing between neighbours would change these values and fail the
        // test.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (shown.pixel(2 * x, 2 * y) != expected.pixel(x, y) ||
                    shown.pixel(2 * x + 1, 2 * y + 1) != expected.pixel(x, y))
                    return false;
        return true;
    }));
}

// While nothing plays the window shows what its owner paints there: a new destination or window
// draws nothing, and only moves where the next play draws.
TEST_F(MciPresentation, ANewDestinationOrWindowWhileIdleDrawsNothingUntilTheNextPlay) {
    ASSERT_EQ(putDestination(device, {0, 0, 64, 48}), MMSYSERR_NOERROR);
    ASSERT_EQ(playAndWait(21, 21).code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_TRUE(pumpUntil([&] { return frameShown(window.surface()) == 21; }));
    window.surface().fill(Qt::black);
    const std::size_t paints = window.paints().size();
    ASSERT_EQ(putDestination(device, {100, 90, 64, 48}), MMSYSERR_NOERROR);
    TestWindow other;
    ASSERT_EQ(setWindow(device, other.handle()), MMSYSERR_NOERROR);
    ASSERT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
    pumpFor(200ms);
    EXPECT_EQ(window.paints().size(), paints);
    EXPECT_TRUE(other.paints().empty());
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 21u);

    ASSERT_EQ(playAndWait(22, 22).code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(pumpUntil([&] { return frameShown(window.surface(), {100, 90}) == 22; }));
}

// The toolkit's own panel, as the program attaches it: the picture lands in its surface.
TEST(MciToolkitWindow, PicturesReachAPanelsSurface) {
    auto* form = new vcl::TForm(vcl::Application);
    form->SetClientWidth(200);
    form->SetClientHeight(120);
    auto* display = new vcl::TPanel(form);
    display->SetBevelOuter(vcl::bvNone);
    display->SetColor(vcl::clBlack);
    display->SetBounds(0, 0, 200, 120);
    display->SetParent(form);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::qt::widgetOf(*form)));
    TestWindow callback;
    MCIDEVICEID device = 0;
    ASSERT_EQ(openDevice(pictureMovie(), device), MMSYSERR_NOERROR);
    ASSERT_EQ(setWindow(device, display->Handle()), MMSYSERR_NOERROR);
    ASSERT_EQ(putDestination(device, {30, 40, 64, 48}), MMSYSERR_NOERROR);
    ASSERT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, 13, 13, callback.handle()),
              MMSYSERR_NOERROR);
    EXPECT_TRUE(pumpUntil([&] {
        return frameShown(vcl::qt::surfaceOf(*display), {30, 40}) == 13;
    }));
    EXPECT_TRUE(pumpUntil([&] { return !callback.notifications().empty(); }));
    EXPECT_EQ(closeDevice(device), MMSYSERR_NOERROR);
    vcl::FreeAndNil(form);
}

} // namespace
} // namespace mcitest
