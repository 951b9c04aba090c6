// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/RandomAccessBench.h"

#include "bench/AviMovie.h"
#include "bench/FfmpegTool.h"
#include "bench/LibavPeer.h"
#include "bench/Pictures.h"
#include "bench/Spawn.h"
#include "bench/Timing.h"
#include "platform/vfw/decode/UsableCpus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace bench {

namespace {

// `count` distinct frames spread at random over the movie, always the same for a movie length.
std::vector<int> randomFrames(int length, int count) {
    // The fixed seed, with a generator whose output the standard defines, draws the same numbers
    // on each run.
    std::mt19937 generator(20261222);
    std::vector<int> frames;
    // Frame 0 is never drawn, so only length - 1 distinct frames exist; without this cap a short
    // movie would keep the loop running for ever. A movie of one frame gives an empty list and
    // never reaches the modulo by zero below.
    while (static_cast<int>(frames.size()) < std::min(count, length - 1)) {
        // For a length of 100 the remainder is 0 to 98, so n is 1 to 99.
        const int n = 1 + static_cast<int>(generator() % static_cast<unsigned>(length - 1));
        // Skips repeats but keeps the order of the draw, so the requests jump back and forth
        // through the movie.
        if (std::find(frames.begin(), frames.end(), n) == frames.end())
            frames.push_back(n);
    }
    return frames;
}

} // namespace

RandomAccessBench::RandomAccessBench(const Movie& movie, std::string path, Tools tools, int count)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_tools(std::move(tools))
    , m_frames(randomFrames(movie.frames, count))
    , m_threads(static_cast<int>(vfw::decode::usableCpus())) {}

void RandomAccessBench::runOurs() {
    try {
        // Opened once and outside the timing: a request pays for its reader, not for opening the
        // file.
        AviMovie movie(m_path);
        {
            AviFrameReader reader(movie);
            reader.frame(0); // the first reader's set-up is not what a request costs
        }
        // A fresh reader for every request, its opening counted: nothing decoded before helps.
        for (const int n : m_frames) {
            const auto start = Clock::now();
            AviFrameReader reader(movie);
            reader.frame(n);
            m_oursMs.push_back(secondsSince(start) * 1000);
        }
        m_ours.value = mean(m_oursMs);
        m_oursWorst.value = maximum(m_oursMs);
    } catch (const std::exception& e) {
        m_ours.why = e.what();
        m_oursWorst.why = e.what();
    }
}

// Expects runOurs to have run before, because the picture check in runLibav takes place only if
// our figure has a value.
void RandomAccessBench::runPeers() {
    runLibav();
    runFfmpegTool();
    runOpenCv();
}

void RandomAccessBench::runLibav() {
    try {
        LibavFrameExtractor extractor(m_path, m_threads);
        // Untimed, so that the decoder's first use does not fall on the first measured frame.
        extractor.frameAt(0);
        // Our frames are fetched again here, untimed, to check that both sides show the same
        // picture; a failing AVIFile layer leaves the check out, not the peer.
        std::optional<AviMovie> movie;
        // Declared after the movie it reads from, so it is destroyed before it.
        std::optional<AviFrameReader> reader;
        if (m_ours.value) {
            movie.emplace(m_path);
            reader.emplace(*movie);
            m_worstPsnr = std::numeric_limits<double>::infinity();
        }
        std::vector<double> times;
        for (const int n : m_frames) {
            const auto start = Clock::now();
            // Refers to the extractor's own buffer, which the next frameAt overwrites, so the
            // comparison has to be done within this pass.
            const auto& theirs = extractor.frameAt(n);
            times.push_back(secondsSince(start) * 1000);
            if (reader) {
                const double db = psnr(dibToBgr24(reader->frame(n)), theirs);
                // The first comparison is taken whatever its value. Identical pictures give
                // infinity, which is never below the starting infinity, and m_worstPsnrFrame would
                // stay -1 as if nothing had been compared.
                if (m_worstPsnrFrame < 0 || db < m_worstPsnr) {
                    m_worstPsnr = db;
                    m_worstPsnrFrame = n;
                }
            }
        }
        m_libav.value = mean(times);
        m_libavWorst.value = maximum(times);
    } catch (const std::exception& e) {
        m_libav.why = e.what();
    }
}

void RandomAccessBench::runFfmpegTool() {
    // What ffmpeg costs before any jump: starting the process, opening the movie and decoding
    // frame 0. It is subtracted from the mean further down.
    const auto startup = timeFfmpegDecode(m_tools.ffmpeg, {m_path, 1, {}, {}}, 3);
    if (!startup) {
        m_ffmpeg.why = "ffmpeg failed";
        return;
    }
    std::vector<double> times;
    for (const int n : m_frames) {
        // Half a frame early, so that rounding of the time cannot skip to the next frame.
        const double seconds = (n - 0.5) / m_movie.fps;
        // For frame 100 at 25 fps the time is 3.98 s, after frame 99 at 3.96 and before frame 100
        // at 4.00, so an accurate seek gives frame 100 first.
        const auto wall = timeFfmpegDecode(m_tools.ffmpeg, {m_path, 1, {}, seconds}, 1);
        if (!wall) {
            m_ffmpeg.why = "ffmpeg -ss failed at frame " + std::to_string(n);
            return;
        }
        times.push_back(*wall * 1000);
    }
    m_ffmpegStartupMs = *startup * 1000;
    m_ffmpegWallMs = mean(times);
    // A mean of 48 ms with a start-up of 45 counts as 3 ms. The lower bound keeps the figure
    // positive when noise makes the start-up the longer of the two.
    m_ffmpeg.value = std::max(m_ffmpegWallMs - m_ffmpegStartupMs, 0.001);
}

void RandomAccessBench::runOpenCv() {
    const auto results =
        std::filesystem::temp_directory_path() / ("stillpick_bench_opencv_" + m_movie.name);
    // Its decoder takes as many threads as ours: one per CPU this process may use.
    std::vector<std::string> argv{"env",          "LD_PRELOAD=" + m_tools.usableCpus,
                                  m_tools.python, m_tools.opencvScript,
                                  m_path,         results.string()};
    // The script gets the same frames in the same order as the other sides.
    for (const int n : m_frames)
        argv.push_back(std::to_string(n));
    if (runTimed(argv).exitCode != 0) {
        m_opencv.why = "the OpenCV script failed (python3-opencv installed?)";
        return;
    }
    std::ifstream in(results);
    std::vector<double> times;
    std::string line;
    while (std::getline(in, line)) {
        // Each line holds a frame number and then either milliseconds or the word "failed". The
        // number is read only to get to the second field.
        std::istringstream fields(line);
        int n = 0;
        std::string ms;
        fields >> n >> ms;
        if (ms == "failed")
            ++m_opencvFailures;
        else
            times.push_back(std::stod(ms));
    }
    std::filesystem::remove(results);
    // If every frame failed there is nothing to average, and the figure gets a reason instead of a
    // value.
    if (times.empty()) {
        m_opencv.why = "OpenCV read no frame";
        return;
    }
    m_opencv.value = mean(times);
    m_opencvWorst.value = maximum(times);
}

void RandomAccessBench::report(const Report& report) const {
    report.section("Random access on " + m_movie.description + ": latency over the same " +
                   std::to_string(m_frames.size()) + " random frames of " +
                   std::to_string(m_movie.frames) + ", a fresh AVIFile frame reader for each, " +
                   std::to_string(m_threads) + " decoder threads (libav too)");
    report.compare("mean against OpenCV POS_FRAMES+read", m_ours, m_opencv, Unit::Milliseconds,
                   1.0);
    report.compare("worst against OpenCV", m_oursWorst, m_opencvWorst, Unit::Milliseconds, 1.0);
    report.compare("mean against libav in process", m_ours, m_libav, Unit::Milliseconds, 1.0);
    report.compare("worst against libav", m_oursWorst, m_libavWorst, Unit::Milliseconds, 1.0);
    report.compare("against ffmpeg -ss accurate", m_ours, m_ffmpeg, Unit::Milliseconds);
    if (m_ffmpeg.value)
        report.note("ffmpeg -ss: " + fixed(m_ffmpegWallMs, 1) + " ms wall per frame, minus " +
                    fixed(m_ffmpegStartupMs, 1) + " ms for a run that decodes frame 0 only");
    if (m_ours.value)
        report.note("AVIFile: median " + fixed(median(m_oursMs), 1) + " ms, slowest " +
                    fixed(maximum(m_oursMs), 1) + " ms");
    // The lowest PSNR being infinite means that every compared frame was identical. With no
    // comparison made, the frame is still -1 and neither note appears.
    if (m_worstPsnrFrame >= 0 && std::isinf(m_worstPsnr))
        report.note("same picture as libavcodec's bgr24 on every frame: identical");
    else if (m_worstPsnrFrame >= 0)
        report.note("same picture as libavcodec's bgr24: lowest PSNR " + fixed(m_worstPsnr, 1) +
                    " dB, at frame " + std::to_string(m_worstPsnrFrame));
    if (m_opencvFailures > 0)
        report.note("OpenCV gave no frame " + std::to_string(m_opencvFailures) + " times");
}

} // namespace bench
