// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the end-to-end tests with a movie: the real program with an uncompressed movie of
// 160 x 121 opened through its own open dialog, the places of the controls and of the frame in
// the client area, and the frames on the screen compared with FFmpeg's, pixel for pixel.
#pragma once

#include "tests/e2e/ProgramWindow.h"

#include <QImage>
#include <QRect>
#include <map>
#include <optional>
#include <string>

namespace e2e {

constexpr int frameWidth = 160;
constexpr int frameHeight = 121;

// Client-area places. The display panel is 419 x 196 below the 56-pixel top strip; at its own size
// the frame sits at half(panel) - half(frame), each halved on its own: 98 - 60 = 38 down, where
// (196 - 121) / 2 would give 37.
constexpr QRect displayPanel(0, 56, 419, 196);
constexpr QRect framePlace(209 - 80, 56 + 98 - 60, frameWidth, frameHeight);
constexpr QRect readoutStrip(0, 284, 419, 16);
// The buttons of the bottom bar (3-pixel margin; Loop, Play, Stop 48 wide, an 8-pixel gap, Start
// 20, RR and FF 48, End 20), and the text boxes of the "Play From:", "Play To:" and "Goto Frame:"
// spin edits.
constexpr int buttonRowMiddle = 252 + 16;
constexpr QPoint playButton(3 + 48 + 24, buttonRowMiddle);
constexpr QPoint startButton(3 + 144 + 8 + 10, buttonRowMiddle);
constexpr QPoint ffButton(3 + 144 + 8 + 20 + 48 + 24, buttonRowMiddle);
constexpr QPoint endButton(3 + 144 + 8 + 20 + 96 + 10, buttonRowMiddle);
constexpr QPoint fromEditText(9 + 25, 24 + 13);
constexpr QPoint toEditText(100 + 25, 24 + 13);
constexpr QPoint frameEditText(201 + 25, 24 + 13);

// How many pixels of `shot` in `area` differ from `expected` (the size of `area`).
int differingPixels(const QImage& shot, const QRect& area, const QImage& expected);

class MovieProgram : public ProgramWindow {
protected:
    // The movie `name` of the test media, of frames 0 to `lastFrame`.
    MovieProgram(const std::string& name, int lastFrame);

    // File, Open AVI; the full path typed into the dialog's file name box, then Return. The
    // dialog's picture is saved under `dialogScreenshot` when one is given. Ends when the first
    // frame shows, with the main window focused again.
    void openThroughTheDialog(const char* dialogScreenshot = nullptr);

    // FFmpeg's frame `n`, read once.
    const QImage& frame(int n);

    // The client area (below the menu bar) once it shows frame `n` in its place, or as it last
    // was when it does not within a few seconds.
    QImage waitForFrame(int n);

    static QImage client(const QImage& shot);

    // The frame of the movie that `client` shows in its place, if any.
    std::optional<int> shownFrame(const QImage& client);

    // Checks that `client` shows frame `n` alone in the panel and a readout, which it returns;
    // saves `client` under `screenshotName` when one is given, and under the test's name when it
    // shows something else.
    QImage expectFrameShown(const QImage& client, int n, const char* screenshotName = nullptr);

    // Clicks into the text of a spin edit and types `text` over it.
    void typeInto(const QPoint& editText, const std::string& text);

    const std::string m_movie;
    const int m_lastFrame;

private:
    std::map<int, QImage> m_frames;
};

} // namespace e2e
