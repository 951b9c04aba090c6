// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/PlayAnalysis.h"

#include "bench/avsync/Pattern.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace avsync {

namespace {

// Turns one recording and the time window of one click into the figures of a play. shownFrames()
// merges the captures into one entry per picture, and heardSound() walks the samples for the first
// sound, the beeps and the silences; both work on the recording's clock and skip what lies outside
// the window. analysePlay() then compares neighbouring pictures for missing frames, held frames
// and loop seams, and pairs flashes with beeps. This constant, the time between two captures at 60
// per second, is part of the tolerance before a picture counts as held.
constexpr double captureInterval = 1.0 / 60;

// One frame as the screen showed it: from the middle between the last capture before it and the
// first capture showing it.
struct Shown {
    int frame = 0;
    double onset = 0;
    // The latest capture that showed this frame; the next frame's onset is reckoned from it.
    double lastSeen = 0;
    bool flash = false;
};

std::vector<Shown> shownFrames(const Recording& recording, const PlayWindow& window,
                               double& longestGap) {
    std::vector<Shown> shown;
    double previous = window.click;
    // The picture shown at the click; the play's first is the first other one.
    std::optional<int> still;
    for (const Capture& capture : recording.captures) {
        // Captures before the click only tell which picture was standing and when the screen was
        // last seen. The list must be in time order, as the first capture past the window ends the
        // loop.
        if (capture.time < window.click) {
            previous = capture.time;
            if (capture.frame)
                still = capture.frame;
            continue;
        }
        if (capture.time > window.end)
            break;
        longestGap = std::max(longestGap, capture.time - previous);
        // If the old picture was last seen at 10.000 s and the new one first at 10.016 s, the
        // onset is 10.008 s. Captures without a readable number do not move lastSeen, so they
        // widen that stretch.
        const double before = shown.empty() ? previous : shown.back().lastSeen;
        previous = capture.time;
        if (!capture.frame)
            continue;
        // The old picture is skipped until another one has appeared; after that the same number
        // counts as part of the play.
        if (shown.empty() && capture.frame == still)
            continue;
        if (shown.empty() || shown.back().frame != *capture.frame)
            shown.push_back({*capture.frame, (before + capture.time) / 2, capture.time, false});
        shown.back().lastSeen = capture.time;
        shown.back().flash = shown.back().flash || capture.flash;
    }
    return shown;
}

struct Silence {
    double start = 0;
    double length = 0;
};

struct Heard {
    std::optional<double> first;
    std::vector<double> beeps;
    std::vector<double> beepPeaks;
    std::vector<Silence> silences;
};

Heard heardSound(const Recording& recording, const PlayWindow& window) {
    Heard heard;
    // A beep starts where the sound first passes half its amplitude and lasts while it keeps
    // coming back above a third of it.
    bool inBeep = false;
    double lastLoud = 0;
    // In this and beepEnds, -1 means none: no quiet stretch is open, no beep has begun.
    double quietSince = -1;
    double beepEnds = -1;
    for (const SoundBlock& block : recording.sound) {
        for (std::size_t i = 0; i < block.level.size(); ++i) {
            const double t = block.start + static_cast<double>(i) / recording.rate;
            if (t < window.click || t > window.end)
                continue;
            const float level = block.level[i];
            if (!heard.first && level > toneAmplitude / 2)
                heard.first = t;
            // A wave passes through zero, so low samples alone do not end a beep; it takes 50 ms
            // without a level above a third of the amplitude.
            if (inBeep && t - lastLoud > 0.05)
                inBeep = false;
            if (!inBeep && level > beepAmplitude / 2) {
                inBeep = true;
                heard.beeps.push_back(t);
                heard.beepPeaks.push_back(0);
                beepEnds = t + beepSeconds;
            }
            if (inBeep && level > beepAmplitude / 3)
                lastLoud = t;
            // Just the beep's nominal 20 ms count for its peak. beepEnds is -1 until the first
            // beep, so back() has an element.
            if (t <= beepEnds)
                heard.beepPeaks.back() = std::max(heard.beepPeaks.back(), double(level));
            // Quiet before the first sound is a late start, not a gap.
            if (!heard.first)
                continue;
            // Quiet for longer than a period of the tone is silence.
            if (level < toneAmplitude / 5) {
                if (quietSince < 0)
                    quietSince = t;
            } else {
                // A silence is stored when the sound returns, so quiet lasting to the window's
                // end, as after a finished play, is left out.
                if (quietSince >= 0 && t - quietSince > 0.002)
                    heard.silences.push_back({quietSince, t - quietSince});
                quietSince = -1;
            }
        }
    }
    return heard;
}

} // namespace

PlayFigures analysePlay(const Recording& recording, const PlayWindow& window) {
    PlayFigures figures;
    const std::vector<Shown> shown = shownFrames(recording, window, figures.longestCaptureGapMs);
    figures.longestCaptureGapMs *= 1000;
    const Heard heard = heardSound(recording, window);
    const double frameSeconds = 1 / window.fps;

    if (!shown.empty())
        figures.firstPictureMs = (shown.front().onset - window.click) * 1000;
    if (heard.first)
        figures.firstSoundMs = (*heard.first - window.click) * 1000;
    figures.framesShown = static_cast<int>(shown.size());
    // The list stops at 20 frames while the count goes on.
    const auto missed = [&](int frame) {
        if (figures.missingFrames.size() < 20)
            figures.missingFrames.push_back(frame);
        ++figures.framesMissing;
    };
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        const int a = shown[i].frame;
        const int b = shown[i + 1].frame;
        const double duration = shown[i + 1].onset - shown[i].onset;
        // Rising numbers are normal progress: 5 followed by 8 means that 6 and 7 were missed.
        if (b > a) {
            for (int n = a + 1; n < b; ++n)
                missed(n);
            // At 30 fps the limit is 33.3 + 16.7 + 5 = 55 ms. A frame shown for 70 ms is over it
            // and counts as held for 36.7 ms, the time beyond its own.
            if (duration > frameSeconds + captureInterval + 0.005) {
                ++figures.framesHeld;
                const double held = (duration - frameSeconds) * 1000;
                if (held > figures.worstHoldMs) {
                    figures.worstHoldMs = held;
                    figures.worstHoldFrame = a;
                }
            }
            continue;
        }
        // A number going back is a loop's seam. In a range of 10 to 69, 67 followed by 12 misses
        // 68 and 69 at the end and 10 and 11 at the start.
        for (int n = a + 1; n <= window.to; ++n)
            missed(n);
        for (int n = window.from; n < b; ++n)
            missed(n);
        figures.seams.push_back({shown[i + 1].onset, (duration - frameSeconds) * 1000, 0, a, b});
    }
    // Needs a play without seams that reached the last frame. With frame 0 at 1.0 s and frame 59
    // at 3.0 s, at 30 fps, the result is 2000 - 1966.7 = 33.3 ms late.
    if (figures.seams.empty() && shown.size() > 1 && shown.back().frame == window.to)
        figures.lastPictureLateMs = (shown.back().onset - shown.front().onset -
                                     (window.to - shown.front().frame) * frameSeconds) *
                                    1000;

    for (const Silence& s : heard.silences)
        figures.silencesMs.push_back(s.length * 1000);
    // A seam takes the longest silence that touches the 0.3 s on either side of it.
    for (Seam& seam : figures.seams)
        for (const Silence& s : heard.silences)
            if (s.start < seam.at + 0.3 && s.start + s.length > seam.at - 0.3)
                seam.silenceMs = std::max(seam.silenceMs, s.length * 1000);

    // Rounded to whole frames, so that 29.97 fps gives a flash every 30 frames.
    const int perSecond = static_cast<int>(std::lround(window.fps));
    for (const Shown& s : shown) {
        if (!s.flash || s.frame % perSecond != 0)
            continue;
        ++figures.flashes;
        // Without beeps this is end(), which the next test rules out before dereferencing.
        const auto nearest =
            std::min_element(heard.beeps.begin(), heard.beeps.end(), [&](double x, double y) {
                return std::abs(x - s.onset) < std::abs(y - s.onset);
            });
        // Beeps come a second apart, so half a second keeps a neighbouring flash's beep out. A
        // positive offset means the sound came after the picture.
        if (nearest != heard.beeps.end() && std::abs(*nearest - s.onset) < 0.5)
            figures.offsetsMs.push_back((*nearest - s.onset) * 1000);
    }
    figures.beeps = static_cast<int>(heard.beeps.size());
    // The amplitudes are averaged before the conversion: a mean of 0.5 gives about -6.0 dB. Each
    // peak is above a quarter of full scale, where its beep was detected, so the logarithm does
    // not meet zero.
    if (!heard.beepPeaks.empty())
        figures.beepLevelDb =
            20 * std::log10(std::accumulate(heard.beepPeaks.begin(), heard.beepPeaks.end(), 0.0) /
                            static_cast<double>(heard.beepPeaks.size()));
    return figures;
}

} // namespace avsync
