// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/SteppingBench.h"

#include "bench/AviMovie.h"
#include "bench/FfmpegTool.h"
#include "bench/Timing.h"
#include "platform/vfw/decode/UsableCpus.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

namespace bench {

// Measures how fast a movie can be stepped through frame by frame, and sets that beside FFmpeg's
// decoding rate over the same frames. runOurs() alternates forward passes with FFmpeg runs, then
// makes the backward passes, and works out FFmpeg's rates as well; runPeers() adds only FFmpeg's
// peak memory. A failure on our side or FFmpeg's is kept as text, which report() shows in place of
// the missing figure.
SteppingRun timeFrameReaderStepping(const std::string& path, int first, int last) {
    const int step = last >= first ? 1 : -1;
    // Steps rather than frames: 0 to 299 and 299 to 0 both give 299, because the first frame is
    // read before the clock starts.
    const int steps = (last - first) * step;
    AviMovie movie(path);
    AviFrameReader reader(movie);
    reader.frame(first);
    double slowest = 0;
    const long faults = minorFaults();
    const auto start = Clock::now();
    // The end is one past last in the direction of travel. Going back to 0 that is -1, so n has to
    // stay signed.
    for (int n = first + step; n != last + step; n += step) {
        const auto stepStart = Clock::now();
        reader.frame(n);
        slowest = std::max(slowest, secondsSince(stepStart));
    }
    return {steps / secondsSince(start), slowest * 1000, minorFaults() - faults};
}

// Every run opens the movie and a reader again, so none profits from frames an earlier reader
// decoded.
SteppingRun measureFrameReaderStepping(const std::string& path, int first, int last, int runs) {
    SteppingRun best;
    for (int run = 0; run < runs; ++run)
        best = faster(best, timeFrameReaderStepping(path, first, last));
    return best;
}

// The winner is returned whole, so its slowest step and page faults come from the same run as its
// rate. A tie keeps a.
SteppingRun faster(const SteppingRun& a, const SteppingRun& b) {
    return b.framesPerSecond > a.framesPerSecond ? b : a;
}

SteppingBench::SteppingBench(const Movie& movie, std::string path, Tools tools, int frames,
                             bool longGop)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_tools(std::move(tools))
    , m_frames(frames)
    , m_threads(static_cast<int>(vfw::decode::usableCpus()))
    , m_longGop(longGop) {}

namespace {

// The best times of `all` and of `one` (its start-up) over the rounds it is run.
struct FfmpegRate {
    // Set together or not at all: a failed round returns before storing either one.
    std::optional<double> allBest, oneBest;
    bool failed = false;

    void run(const std::string& ffmpeg, const FfmpegDecode& all, const FfmpegDecode& one) {
        const auto allRun = timeFfmpegDecode(ffmpeg, all, 1);
        const auto oneRun = timeFfmpegDecode(ffmpeg, one, 1);
        // Failure sticks. One bad round makes known() false for good, even if earlier rounds gave
        // times.
        failed |= !allRun || !oneRun;
        if (failed)
            return;
        // In the first round value_or supplies the new time itself, so the minimum is that time.
        allBest = std::min(allBest.value_or(*allRun), *allRun);
        oneBest = std::min(oneBest.value_or(*oneRun), *oneRun);
    }
    // The strict comparison keeps the later division by all minus one above zero. oneBest needs no
    // check of its own, since run() sets it along with allBest.
    bool known() const { return !failed && allBest && *allBest > *oneBest; }
};

} // namespace

void SteppingBench::runOurs() {
    // Our forward runs alternate with FFmpeg's (child processes: this process's peak memory stays
    // ours), so that a slow spell of a shared machine falls on both sides alike.
    FfmpegRate converting, decoding;
    m_oursFailure.clear();
    // The peak is reset before the forward rounds and read before the backward passes, so it
    // covers forward stepping only.
    resetPeak();
    for (int round = 0; round < rounds; ++round) {
        try {
            // After a failure our side is not tried again, but FFmpeg's rounds go on and can still
            // yield a figure.
            if (m_oursFailure.empty())
                m_forward = faster(m_forward, timeFrameReaderStepping(m_path, 0, m_frames - 1));
        } catch (const std::exception& e) {
            m_oursFailure = e.what();
        }
        // The one-frame decode uses the same thread count, so its time can stand for the start-up
        // cost that is subtracted below.
        converting.run(m_tools.ffmpeg, {m_path, m_frames, m_threads, {}},
                       {m_path, 1, m_threads, {}});
        if (m_longGop)
            decoding.run(m_tools.ffmpeg, {m_path, m_frames, m_threads, {}, false},
                         {m_path, 1, m_threads, {}, false});
    }
    m_forwardPeakMiB = peakSinceResetMiB();
    try {
        if (m_oursFailure.empty())
            m_backward = measureFrameReaderStepping(m_path, m_frames - 1, 0, 3);
    } catch (const std::exception& e) {
        m_oursFailure = e.what();
    }
    if (m_longGop && decoding.known()) {
        // Subtracting the one-frame time removes start-up and the first frame, which leaves
        // m_frames - 1 frames. With 300 frames in 1.2 s and one in 0.2 s, the rate is 299 / 1.0 =
        // 299 fps.
        m_decoderAlone.value = (m_frames - 1) / (*decoding.allBest - *decoding.oneBest);
        m_decoderAlone.why.clear();
    } else if (m_longGop) {
        m_decoderAlone.why = "ffmpeg failed";
    }
    if (!converting.known()) {
        m_ffmpeg.why = "ffmpeg failed";
        return;
    }
    m_ffmpegAllMs = *converting.allBest * 1000;
    m_ffmpegOneMs = *converting.oneBest * 1000;
    m_ffmpeg.value = (m_frames - 1) / (*converting.allBest - *converting.oneBest);
    m_ffmpeg.why.clear();
}

void SteppingBench::runPeers() {
    const FfmpegDecode decode{m_path, m_frames, m_threads, {}};
    // A failed measurement is stored as 0, which report() takes as absent, leaving out the memory
    // note and its division.
    m_ffmpegPeakMiB = ffmpegPeakMiB(m_tools.python, m_tools.ffmpeg, decode).value_or(0);
}

void SteppingBench::report(const Report& report) const {
    const std::string range = "0.." + std::to_string(m_frames - 1);
    const std::string threads = std::to_string(m_threads);
    report.section("Stepping on " + m_movie.description + ", frames " + range + ", " + threads +
                   " CPU" + (m_threads == 1 ? "" : "s") + " (both sides " + threads + " thread" +
                   (m_threads == 1 ? "" : "s") + "; forward: the best of " +
                   std::to_string(rounds) +
                   " runs of each side in turn, backward: of 3; the first frame shown before the "
                   "clock starts)");
    const bool ran = m_oursFailure.empty();
    const Figure forward{"AVIFile forward",
                         ran ? std::optional(m_forward.framesPerSecond) : std::nullopt,
                         m_oursFailure};
    const Figure backward{"AVIFile backward",
                          ran ? std::optional(m_backward.framesPerSecond) : std::nullopt,
                          m_oursFailure};
    report.compare("forward against ffmpeg", forward, m_ffmpeg, Unit::FramesPerSecond, 1.0);
    if (m_longGop)
        report.compare("forward against the decoder alone", forward, m_decoderAlone,
                       Unit::FramesPerSecond, 0.9);
    // Our own forward rate takes the peer's place here, so the target asks backward stepping for
    // at least half the forward speed: 120 fps against 200 gives 0.60 and meets it.
    report.compare("backward against forward", backward, forward, Unit::FramesPerSecond, 0.5);
    if (m_ffmpeg.value) {
        report.note("ffmpeg -threads " + threads + " to bgr24: " + fixed(m_ffmpegAllMs, 1) +
                    " ms for " + std::to_string(m_frames) + " frames, " + fixed(m_ffmpegOneMs, 1) +
                    " ms for 1 (start-up)");
        if (ran && m_ffmpegPeakMiB > 0)
            report.note("peak resident memory, forward: AVIFile " + fixed(m_forwardPeakMiB, 0) +
                        " MiB (the whole process), ffmpeg " + fixed(m_ffmpegPeakMiB, 0) +
                        " MiB: " + fixed(m_forwardPeakMiB / m_ffmpegPeakMiB, 2) +
                        " x (target <= 1.5 for intra-only streams)");
    }
    if (ran)
        report.note("AVIFile slowest step: forward " + fixed(m_forward.slowestStepMs, 1) +
                    " ms, backward " + fixed(m_backward.slowestStepMs, 1) +
                    " ms; minor page faults in the fastest run: forward " +
                    std::to_string(m_forward.pageFaults) + ", backward " +
                    std::to_string(m_backward.pageFaults));
}

} // namespace bench
