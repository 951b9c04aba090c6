// The end-to-end fixture with a movie: the real program, the movie opened through its own open
// dialog, and what the screen shows of it judged against FFmpeg's frames, pixel for pixel.
#pragma once

#include "tests/e2e/ProgramWindow.h"
#include "tests/e2e/ScreenProbes.h"
#include "tests/support/FfmpegReference.h"

#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;

// The movie: 15 frames of 160 x 121, uncompressed.
inline constexpr int frameWidth = 160;
inline constexpr int frameHeight = 121;
inline constexpr int lastFrame = 14;

// Client-area places. The display panel is 419 x 196 below the 56-pixel top strip; at its own size
// the frame sits at half(panel) - half(frame), each halved on its own: 98 - 60 = 38 down, where
// (196 - 121) / 2 would give 37.
inline constexpr QRect displayPanel(0, 56, 419, 196);
inline constexpr QRect framePlace(209 - 80, 56 + 98 - 60, frameWidth, frameHeight);
inline constexpr QRect readoutStrip(0, 284, 419, 16);
// The buttons of the bottom bar (3-pixel margin; Loop, Play, Stop 48 wide, an 8-pixel gap, Start
// 20, RR and FF 48, End 20), and the text box of the "Goto Frame:" spin edit.
inline constexpr int buttonRowMiddle = 252 + 16;
inline constexpr QPoint startButton(3 + 144 + 8 + 10, buttonRowMiddle);
inline constexpr QPoint ffButton(3 + 144 + 8 + 20 + 48 + 24, buttonRowMiddle);
inline constexpr QPoint endButton(3 + 144 + 8 + 20 + 96 + 10, buttonRowMiddle);
inline constexpr QPoint frameEditText(201 + 25, 24 + 13);

// Frame `n` as FFmpeg decodes it.
inline QImage ffmpegImage(const std::string& movie, int n) {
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
inline int differingPixels(const QImage& shot, const QRect& area, const QImage& expected) {
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if ((shot.pixel(area.x() + x, area.y() + y) & 0xFFFFFF) !=
                (expected.pixel(x, y) & 0xFFFFFF))
                ++count;
    return count;
}

// How many pixels of the display panel outside the frame are not black.
inline int litAroundFrame(const QImage& client) {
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

    static constexpr const char* dialogTitle = "Open — Stillpick 1";

    // File, Open AVI; the full path typed into the dialog's file name box, then Return. The
    // dialog's picture is saved under `dialogScreenshot` when one is given. Ends when the first
    // frame shows, with the main window focused again.
    //
    // Qt's dialog completes the typed name from folder listings that a thread of its own makes.
    // Now and then, on a busy machine, the name box ends up holding only the movie's own name,
    // and Return then shows the movie's folder instead of opening it. A user would choose the
    // movie again: so does this, after cancelling the dialog.
    void openThroughTheDialog(const char* dialogScreenshot = nullptr) {
        constexpr int attempts = 3;
        int attempt = 1;
        while (!chooseMovieInTheDialog(dialogScreenshot) && attempt < attempts) {
            ++attempt;
            // Escape closes a message box of the dialog first, then the dialog.
            for (int i = 0; i < 3; ++i) {
                const auto open = m_x.findWindow(dialogTitle);
                if (!open)
                    break;
                m_x.focus(*open);
                m_x.type({"Escape"});
                m_x.waitForNoWindow(dialogTitle, 1s);
            }
            m_x.focus(m_window);
        }
        if (attempt > 1)
            std::cerr << "the movie was chosen at attempt " << attempt << "\n";
        expectFrameShown(waitForFrame(0), 0);
        ASSERT_FALSE(HasFailure()) << "the first frame is not shown after the dialog closed";
        m_x.focus(m_window);
    }

    // One attempt: true when the dialog closed after Return.
    bool chooseMovieInTheDialog(const char* dialogScreenshot) {
        chooseMenuItem("f", 0);
        const auto dialog = m_x.waitForWindow(dialogTitle, 10s);
        if (!dialog)
            return false;
        // Typing before the dialog has listed its folder races with the listing.
        waitUntilStill(*dialog);
        m_x.focus(*dialog);
        m_x.type({"Control_L", "a"});
        m_x.typeText(m_movie);
        if (dialogScreenshot) {
            // Gives the dialog time to show the typed name.
            std::this_thread::sleep_for(200ms);
            save(m_x.grab(m_x.geometry(*dialog)), dialogScreenshot);
        }
        m_x.type({"Return"});
        return m_x.waitForNoWindow(dialogTitle, 3s);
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

    // The frame of the movie that `client` shows in its place, if any.
    std::optional<int> shownFrame(const QImage& client) {
        for (int n = 0; n <= lastFrame; ++n)
            if (differingPixels(client, framePlace, frame(n)) == 0)
                return n;
        return std::nullopt;
    }

    // Checks that `client` shows frame `n` alone in the panel and a readout, which it returns;
    // saves `client` under `screenshotName` when one is given, and under the test's name when it
    // shows something else.
    QImage expectFrameShown(const QImage& client, int n, const char* screenshotName = nullptr) {
        if (screenshotName)
            save(client, screenshotName);
        const std::optional<int> shown = shownFrame(client);
        EXPECT_EQ(shown, n) << "frame " << n << " is not shown";
        if (shown != n)
            save(client,
                 (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_not_frame_" + std::to_string(n) + ".png"));
        EXPECT_EQ(litAroundFrame(client), 0) << "the panel around frame " << n << " is not black";
        const QImage readout = client.copy(readoutStrip);
        EXPECT_TRUE(containsColour(readout, readout.rect(), clLime))
            << "no readout text with frame " << n;
        return readout;
    }

    std::map<int, QImage> m_frames;
};

} // namespace e2e
