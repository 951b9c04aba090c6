// SPDX-License-Identifier: GPL-3.0-or-later
// What the test movies show and sound like, and where the recording looks for it. Every frame is
// dark (FFmpeg's moving test picture at a fifth of its brightness) with the frame's number in a
// band of 16 blocks, once as it is (white for a 1 bit) and once inverted; the
// first frame of every second is white apart from that band. The sound is a quiet 500 Hz tone
// with a loud 20 ms beep of 1 kHz at the start of every second. Everything sits around the point
// (209, 98) of the movie: the middle of the program's 419 x 196 panel, which shows a larger movie
// at its own size from its top left corner, and of an mpv window cropped to the same corner.
#pragma once

namespace avsync {

constexpr int patternX = 209;
constexpr int patternY = 98;

// The recorded area: 400 x 120 pixels around that point, which is at (200, 50) in it.
constexpr int captureWidth = 400;
constexpr int captureHeight = 120;
constexpr int captureMiddleX = 200;
constexpr int captureMiddleY = 50;

// The number band, relative to that point: 16 blocks of 24 x 24, bit 0 on the left;
// the row of the bits starts 20 pixels below the point, the inverted row under it.
constexpr int codeBits = 16;
constexpr int codeBlock = 24;
constexpr int codeLeft = -codeBits * codeBlock / 2;
constexpr int codeTop = 20;

// Where the recording judges a flash, relative to that point: above the band.
constexpr int flashLeft = -190;
constexpr int flashRight = 190;
constexpr int flashTop = -45;
constexpr int flashBottom = 10;

// The sound: amplitudes as shares of full scale.
constexpr double toneFrequency = 500;
constexpr double toneAmplitude = 0.05;
constexpr double beepFrequency = 1000;
constexpr double beepAmplitude = 0.5;
constexpr double beepSeconds = 0.02;

} // namespace avsync
