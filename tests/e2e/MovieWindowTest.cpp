// The real program with a movie: opened through its own open dialog, then stepped with the
// buttons and the frame spin edit. Each frame on the screen must be FFmpeg's frame, pixel for
// pixel, centred in the display panel, and the readout strip must follow it.
#include "tests/e2e/ProgramWindow.h"
#include "tests/e2e/ScreenProbes.h"
#include "tests/support/FfmpegReference.h"

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The movie: 15 frames of 160 x 121, uncompressed.
constexpr int frameWidth = 160;
constexpr int frameHeight = 121;
constexpr int lastFrame = 14;

// Client-area places. The display panel is 419 x 196 below the 56-pixel top strip; at its own size
// the frame sits at half(panel) - half(frame), each halved on its own: 98 - 60 = 38 down, where
// (196 - 121) / 2 would give 37.
constexpr QRect displayPanel(0, 56, 419, 196);
constexpr QRect framePlace(209 - 80, 56 + 98 - 60, frameWidth, frameHeight);
constexpr QRect readoutStrip(0, 284, 419, 16);
// The buttons of the bottom bar (3-pixel margin; Loop, Play, Stop 48 wide, an 8-pixel gap, Start
// 20, RR and FF 48, End 20), and the text box of the "Goto Frame:" spin edit.
constexpr int buttonRowMiddle = 252 + 16;
constexpr QPoint ffButton(3 + 144 + 8 + 20 + 48 + 24, buttonRowMiddle);
constexpr QPoint endButton(3 + 144 + 8 + 20 + 96 + 10, buttonRowMiddle);
constexpr QPoint frameEditText(201 + 25, 24 + 13);

// Frame `n` as FFmpeg decodes it.
QImage ffmpegImage(const std::string& movie, int n) {
    const auto bgr = testsupport::ffmpegFrame(movie, n);
    if (bgr.size() != static_cast<std::size_t>(frameWidth * frameHeight * 3))
        return {};
    QImage image(frameWidth, frameHeight, QImage::Format_RGB32);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            const std::uint8_t* p = &bgr[static_cast<std::size_t>((y * frameWidth + x) * 3)];
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return image;
}

// How many pixels of `shot` in `area` differ from `expected` (the size of `area`).
int differingPixels(const QImage& shot, const QRect& area, const QImage& expected) {
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if ((shot.pixel(area.x() + x, area.y() + y) & 0xFFFFFF) !=
                (expected.pixel(x, y) & 0xFFFFFF))
                ++count;
    return count;
}

// How many pixels of the display panel outside the frame are not black.
int litAroundFrame(const QImage& client) {
    int count = 0;
    for (int y = displayPanel.top(); y <= displayPanel.bottom(); ++y)
        for (int x = displayPanel.left(); x <= displayPanel.right(); ++x)
            if (!framePlace.contains(x, y) && (client.pixel(x, y) & 0xFFFFFF) != clBlack)
                ++count;
    return count;
}

class MovieWindow : public ProgramWindow {
protected:
    const std::string m_movie = testsupport::mediaPath("e2e_bgr24_160x121.avi");

    void SetUp() override {
        ProgramWindow::SetUp();
        if (HasFatalFailure())
            return;
        openThroughTheDialog();
    }

    // File, Open AVI; the full path typed into the dialog's file name box, then Return.
    void openThroughTheDialog() {
        chooseMenuItem("f", 0);
        const auto dialog = m_x.waitForWindow("Open — Stillpick 1", 10s);
        ASSERT_TRUE(dialog) << "no open dialog appeared";
        m_x.focus(*dialog);
        m_x.type({"Control_L", "a"});
        m_x.typeText(m_movie);
        // Gives the dialog time to show the typed name before its picture is saved.
        std::this_thread::sleep_for(200ms);
        save(m_x.grab(m_x.geometry(*dialog)), "open_dialog.png");
        m_x.type({"Return"});
        const QImage first = waitForFrame(0);
        ASSERT_EQ(differingPixels(first, framePlace, frame(0)), 0)
            << "the first frame is not shown after the dialog closed";
        m_x.focus(m_window);
    }

    // FFmpeg's frame `n`, read once.
    const QImage& frame(int n) {
        auto& image = m_frames[n];
        if (image.isNull())
            image = ffmpegImage(m_movie, n);
        return image;
    }

    // The client area (below the menu bar) once it shows frame `n` in its place, or as it last
    // was when it does not within a few seconds.
    QImage waitForFrame(int n) {
        const QImage& expected = frame(n);
        EXPECT_FALSE(expected.isNull()) << "FFmpeg gave no frame " << n;
        const QImage shot = waitForScreen([&](const QImage& image) {
            return image.width() == clientWidth &&
                   differingPixels(client(image), framePlace, expected) == 0;
        });
        return client(shot);
    }

    static QImage client(const QImage& shot) {
        return shot.copy(0, menuBarHeight(shot), clientWidth, clientHeight);
    }

    // Checks that `client` shows frame `n` alone in the panel and a readout, which it returns.
    QImage expectFrameShown(const QImage& client, int n, const char* screenshotName) {
        save(client, screenshotName);
        EXPECT_EQ(differingPixels(client, framePlace, frame(n)), 0) << "frame " << n;
        EXPECT_EQ(litAroundFrame(client), 0) << "the panel around frame " << n << " is not black";
        const QImage readout = client.copy(readoutStrip);
        EXPECT_TRUE(containsColour(readout, readout.rect(), clLime))
            << "no readout text with frame " << n;
        return readout;
    }

    std::map<int, QImage> m_frames;
};

TEST_F(MovieWindow, OpeningShowsTheFirstFrameCentredWithItsReadout) {
    expectFrameShown(waitForFrame(0), 0, "movie_frame_0.png");
}

TEST_F(MovieWindow, AClickOnFastForwardStepsOneFrameAndTheReadoutFollows) {
    const QImage firstReadout = expectFrameShown(waitForFrame(0), 0, "movie_frame_0.png");
    m_x.click(onScreen(ffButton));
    const QImage nextReadout = expectFrameShown(waitForFrame(1), 1, "movie_fast_forward.png");
    EXPECT_NE(nextReadout, firstReadout);
    // A quick click makes one step: the frame stays.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(differingPixels(client(screenshot()), framePlace, frame(1)), 0)
        << "the click stepped past frame 1";
}

TEST_F(MovieWindow, EndShowsTheLastFrame) {
    const QImage firstReadout = expectFrameShown(waitForFrame(0), 0, "movie_frame_0.png");
    m_x.click(onScreen(endButton));
    const QImage lastReadout =
        expectFrameShown(waitForFrame(lastFrame), lastFrame, "movie_end.png");
    EXPECT_NE(lastReadout, firstReadout);
}

TEST_F(MovieWindow, AFrameNumberTypedIntoGotoFrameShowsThatFrame) {
    const QImage firstReadout = expectFrameShown(waitForFrame(0), 0, "movie_frame_0.png");
    m_x.click(onScreen(frameEditText));
    m_x.type({"Control_L", "a"});
    m_x.typeText("5");
    const QImage fifthReadout = expectFrameShown(waitForFrame(5), 5, "movie_goto_5.png");
    EXPECT_NE(fifthReadout, firstReadout);

    // A number past the end shows the last frame.
    m_x.type({"Control_L", "a"});
    m_x.typeText("99");
    const QImage lastReadout =
        expectFrameShown(waitForFrame(lastFrame), lastFrame, "movie_goto_99.png");
    EXPECT_NE(lastReadout, fifthReadout);
}

} // namespace
