// SPDX-License-Identifier: GPL-3.0-or-later
// A recording as the analysis reads it: every capture of the screen area with its time, the
// frame number it shows (when the band can be read) and whether it is a flash; the sound as the
// loudness of each sample (the larger of the two channels, as a share of full scale) in blocks,
// each with the time of its first sample.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace avsync {

struct Capture {
    double time = 0; // seconds, the recorder's clock
    std::optional<int> frame;
    bool flash = false;
};

struct SoundBlock {
    double start = 0;
    std::vector<float> level;
};

struct Recording {
    std::vector<Capture> captures;
    std::vector<SoundBlock> sound;
    int rate = 0;
};

// Reads a NUT (or any) file of one grey (or YUV) video stream of the capture area's size and one
// 16-bit sound stream. Empty, with `why` set, when it cannot be read.
std::optional<Recording> readRecording(const std::string& path, std::string& why);

// What one capture shows: its frame number and whether it is a flash. `luma` holds the
// capture area's rows, `stride` bytes apart.
Capture readCapture(const unsigned char* luma, int stride);

} // namespace avsync
