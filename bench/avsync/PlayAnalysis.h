// SPDX-License-Identifier: GPL-3.0-or-later
// What a user saw and heard of one play, from a recording (Recording.h): when the first picture
// and the first sound came after the Play click, how far each beep was from its flash, which
// frames were never seen or stayed too long, and at every loop seam how long the last picture
// stayed and how long the sound was silent.
#pragma once

#include "bench/avsync/Recording.h"

#include <optional>
#include <vector>

namespace avsync {

struct PlayWindow {
    double click = 0; // the recorder's clock
    double end = 0;   // the analysis stops here
    int from = 0;
    int to = 0;
    double fps = 25;
};

struct Seam {
    double at = 0;        // the first picture of the new pass
    double heldMs = 0;    // how much longer than a frame the last picture of the pass stayed
    double silenceMs = 0; // the longest silence around the seam
    int lastFrame = 0;    // the pass's last picture
    int firstFrame = 0;   // the next pass's first
};

struct PlayFigures {
    std::optional<double> firstPictureMs; // from the click
    std::optional<double> firstSoundMs;
    std::vector<double> offsetsMs; // each flash's beep, later than the flash when positive
    int flashes = 0;
    int beeps = 0;
    std::optional<double> beepLevelDb; // mean beep peak, dB of full scale
    int framesShown = 0;
    int framesMissing = 0;          // in the range, passed over without being seen
    std::vector<int> missingFrames; // which, the first 20
    int framesHeld = 0;             // shown more than a frame and a capture longer (seams apart)
    double worstHoldMs = 0;
    int worstHoldFrame = -1;
    std::vector<Seam> seams;
    std::optional<double> lastPictureLateMs; // the To frame against the first picture's pace
    std::vector<double> silencesMs;          // within the play, seams included
    double longestCaptureGapMs = 0;          // the recording's own worst gap, for trust
};

PlayFigures analysePlay(const Recording& recording, const PlayWindow& window);

} // namespace avsync
