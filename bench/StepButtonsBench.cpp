// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/StepButtonsBench.h"

#include "bench/ProgramDriver.h"
#include "bench/Timing.h"
#include "tests/support/FreeComponent.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/ReadoutFrame.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

using namespace vcl;

// More than the frame reader's benchmark takes: two sides in turn on a shared machine, each first
// in half of the runs, after a pass of each that is not counted.
constexpr int runs = 6;

HoldRun holdForward(const std::string& path, int last) {
    Program program(path);
    return program.hold(*program.form().FFBtn, last - 1);
}

HoldRun holdBackward(const std::string& path, int last) {
    Program program(path);
    // Through the frame spin edit, as the user would get there; untimed.
    program.form().FrameEdit->SetValue(last);
    Application->ProcessMessages();
    if (readoutFrame(program.form()) != last)
        throw std::runtime_error("the frame spin edit did not go to frame " + std::to_string(last));
    return program.hold(*program.form().RRBtn, 1);
}

// For a HoldRun or a SteppingRun.
template <class Run>
void keepFaster(Run& best, const Run& run) {
    if (run.framesPerSecond > best.framesPerSecond)
        best = run;
}

} // namespace

StepButtonsBench::StepButtonsBench(const Movie& movie, std::string path, int frames)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_frames(frames) {}

void StepButtonsBench::runOurs() {
    try {
        const OffscreenApplication application;
        const int last = m_frames - 1;
        // In turn, so that a busy moment of the machine falls on both sides alike, and each side
        // first as often as second. Every reader's decoder maps its pictures afresh and gives
        // them back when the reader closes, so each run pays the same page faults (printed); one
        // pass of each side goes uncounted, for the file's pages and Qt's first paint.
        measureFrameReaderStepping(m_path, 0, last, 1);
        measureFrameReaderStepping(m_path, last, 0, 1);
        holdForward(m_path, last);
        holdBackward(m_path, last);
        for (int run = 0; run < runs; ++run) {
            const bool readerFirst = run % 2 == 0;
            const auto reader = [&](SteppingRun& best, int first, int to) {
                keepFaster(best, measureFrameReaderStepping(m_path, first, to, 1));
            };
            if (readerFirst)
                reader(m_readerForward, 0, last);
            keepFaster(m_forward, holdForward(m_path, last));
            if (!readerFirst)
                reader(m_readerForward, 0, last);
            if (readerFirst)
                reader(m_readerBackward, last, 0);
            keepFaster(m_backward, holdBackward(m_path, last));
            if (!readerFirst)
                reader(m_readerBackward, last, 0);
        }
        m_failure.clear();
        if (m_forward.lastFrame != last || m_backward.lastFrame != 0)
            m_failure = "the loops ended on frames " + std::to_string(m_forward.lastFrame) +
                        " and " + std::to_string(m_backward.lastFrame);
    } catch (const std::exception& e) {
        m_failure = e.what();
    }
}

void StepButtonsBench::report(const Report& report) const {
    const std::string last = std::to_string(m_frames - 1);
    report.section("Holding the step buttons of the main form (offscreen Qt) on " +
                   m_movie.description + ": press, steps, release after frame " + last +
                   " (forward) or 0 (backward), timed from the second step, which comes after "
                   "the press-and-hold delay; best of " +
                   std::to_string(runs) +
                   " after one uncounted pass, in turn with the frame reader");
    const bool ran = m_failure.empty();
    const auto figure = [&](const std::string& who, double value) {
        return Figure{who, ran ? std::optional(value) : std::nullopt, m_failure};
    };
    report.compare(
        "forward 0.." + last + " against reader", figure("FFBtn held", m_forward.framesPerSecond),
        figure("AVIFile forward", m_readerForward.framesPerSecond), Unit::FramesPerSecond, 0.95);
    report.compare(
        "backward " + last + "..0 against reader", figure("RRBtn held", m_backward.framesPerSecond),
        figure("AVIFile backward", m_readerBackward.framesPerSecond), Unit::FramesPerSecond, 0.95);
    if (ran)
        report.note("slowest pass of the loop: forward " + fixed(m_forward.slowestStepMs, 1) +
                    " ms, backward " + fixed(m_backward.slowestStepMs, 1) +
                    " ms; slowest reader step: forward " + fixed(m_readerForward.slowestStepMs, 1) +
                    " ms, backward " + fixed(m_readerBackward.slowestStepMs, 1) + " ms");
    if (ran)
        report.note("minor page faults in the fastest runs: FFBtn " +
                    std::to_string(m_forward.pageFaults) + ", RRBtn " +
                    std::to_string(m_backward.pageFaults) + "; reader forward " +
                    std::to_string(m_readerForward.pageFaults) + ", backward " +
                    std::to_string(m_readerBackward.pageFaults));
}

} // namespace bench
