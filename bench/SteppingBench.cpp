#include "bench/SteppingBench.h"

#include "bench/AviMovie.h"
#include "bench/FfmpegTool.h"
#include "bench/Timing.h"
#include "platform/vfw/decode/UsableCpus.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace bench {

SteppingRun measureFrameReaderStepping(const std::string& path, int first, int last, int runs) {
    SteppingRun best;
    const int step = last >= first ? 1 : -1;
    const int steps = (last - first) * step;
    for (int run = 0; run < runs; ++run) {
        AviMovie movie(path);
        AviFrameReader reader(movie);
        reader.frame(first);
        double slowest = 0;
        const long faults = minorFaults();
        const auto start = Clock::now();
        for (int n = first + step; n != last + step; n += step) {
            const auto stepStart = Clock::now();
            reader.frame(n);
            slowest = std::max(slowest, secondsSince(stepStart));
        }
        const double rate = steps / secondsSince(start);
        if (rate > best.framesPerSecond)
            best = {rate, slowest * 1000, minorFaults() - faults};
    }
    return best;
}

SteppingBench::SteppingBench(const Movie& movie, std::string path, Tools tools, int frames)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_tools(std::move(tools))
    , m_frames(frames)
    , m_threads(static_cast<int>(vfw::decode::usableCpus())) {}

void SteppingBench::runOurs() {
    try {
        resetPeak();
        m_forward = measureFrameReaderStepping(m_path, 0, m_frames - 1, 3);
        m_forwardPeakMiB = peakSinceResetMiB();
        m_backward = measureFrameReaderStepping(m_path, m_frames - 1, 0, 3);
        m_oursFailure.clear();
    } catch (const std::exception& e) {
        m_oursFailure = e.what();
    }
}

void SteppingBench::runPeers() {
    const FfmpegDecode decode{m_path, m_frames, m_threads, {}};
    const auto all = timeFfmpegDecode(m_tools.ffmpeg, decode, 3);
    const auto one = timeFfmpegDecode(m_tools.ffmpeg, {m_path, 1, m_threads, {}}, 3);
    if (!all || !one || *all <= *one) {
        m_ffmpeg.why = "ffmpeg failed";
        return;
    }
    m_ffmpegAllMs = *all * 1000;
    m_ffmpegOneMs = *one * 1000;
    m_ffmpegPeakMiB = ffmpegPeakMiB(m_tools.python, m_tools.ffmpeg, decode).value_or(0);
    m_ffmpeg.value = (m_frames - 1) / (*all - *one);
}

void SteppingBench::report(const Report& report) const {
    const std::string range = "0.." + std::to_string(m_frames - 1);
    const std::string threads = std::to_string(m_threads);
    report.section("Stepping on " + m_movie.description + ", frames " + range + ", " + threads +
                   " CPU" + (m_threads == 1 ? "" : "s") + " (both sides " + threads + " thread" +
                   (m_threads == 1 ? "" : "s") +
                   "; best of 3, the first frame shown before the clock starts)");
    const bool ran = m_oursFailure.empty();
    const Figure forward{"AVIFile forward",
                         ran ? std::optional(m_forward.framesPerSecond) : std::nullopt,
                         m_oursFailure};
    const Figure backward{"AVIFile backward",
                          ran ? std::optional(m_backward.framesPerSecond) : std::nullopt,
                          m_oursFailure};
    report.compare("forward against ffmpeg", forward, m_ffmpeg, Unit::FramesPerSecond, 1.0);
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
