// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a play request and the clock that paces its pictures.
//
// An output plays one range at a time: `start` begins it with the clock at zero, `position` is how
// much of it has been heard (the sound server's latency taken into account; below zero while the
// first sound is on its way), `stop` silences it.
// Without sound (no server, no audio stream) the clock is a steady one and runs in real time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>

namespace mci {

using Micros = std::chrono::microseconds;

// The decoded sound of one range: interleaved 32-bit float samples (full scale at 1) at a fixed
// rate, the channels in the order of WAVE_FORMAT_EXTENSIBLE's speakers. Used by one thread at a
// time (the output's, once started).
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    virtual ~AudioSource() = default;

    virtual int rate() const = 0;
    virtual int channels() const = 0;
    // Fills the front of `samples` with whole sample frames; returns the number of samples
    // written, 0 once the range's sound has all been delivered.
    virtual std::size_t read(std::span<float> samples) = 0;
    // True once read has delivered the whole range.
    virtual bool exhausted() const = 0;
};

class AudioOutput {
public:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    virtual ~AudioOutput() = default;

    // Begins a range: the clock restarts at zero and `source` (null: silence) is played. Called by
    // the device's worker; an earlier range is stopped first. Waits for the sound server a
    // second at most, and returns at once when `cancel` is requested (the range then plays
    // silently until stopped).
    virtual void start(std::unique_ptr<AudioSource> source, std::stop_token cancel) = 0;
    // Time heard since `start`. Any thread.
    virtual Micros position() const = 0;
    // Silences the output; returns once nothing more of the range is played, or a server that
    // does not answer at once was let go. Called by the device's worker.
    virtual void stop() = 0;
    // The range has played to its end, or to within `followOn()` of it: its last sound is handed
    // to the server, unless `cancel` is requested or the server stops taking sound; the output
    // stays ready a while for the next range (a loop). Called by the device's worker.
    virtual void finish(std::stop_token cancel) = 0;
    // How long before a range's end its play may end, so that the next range (a loop's next pass)
    // is set up while the last of its sound plays, and follows it without a gap: its sound and
    // its clock start where the range's sound ends, when it starts before the server has taken
    // that. Zero for an output that cannot.
    virtual Micros followOn() const { return Micros(0); }
};

// A silent output whose clock is the steady clock: what plays when there is no sound server, and
// what the tests use (STILLPICK_AUDIO_OUTPUT=null).
std::unique_ptr<AudioOutput> makeSilentOutput();

// The output for a new device: the desktop's sound server (silent while none answers, connecting
// again at a later play), or the silent one when the environment variable STILLPICK_AUDIO_OUTPUT
// is "null" or the program is built without PulseAudio.
std::unique_ptr<AudioOutput> makeAudioOutput();

} // namespace mci
