// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ProgramMemoryBench.h"

#include "bench/ProgramDriver.h"
#include "bench/Timing.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace bench {

// Follows the resident memory of the process while the main form opens a movie, jumps to its last
// frame and closes, twice over. The readings build on each other: a first open and close sets the
// baseline, and the report subtracts one reading from the next. Any exception on the way is kept
// as the reason, and the report then prints that instead of the figures.
ProgramMemoryBench::ProgramMemoryBench(const Movie& movie, std::string path)
    : m_movie(movie)
    , m_path(std::move(path)) {}

namespace {

// Shows the movie's last frame through the frame spin edit, as a user jumps there.
void jumpToLast(Program& program, int last) {
    program.form().FrameEdit->SetValue(last);
    vcl::Application->ProcessMessages();
    // A jump that did not happen would otherwise pass as a low memory figure.
    if (readoutFrame(program.form()) != last)
        throw std::runtime_error("the frame spin edit did not go to frame " + std::to_string(last));
}

} // namespace

void ProgramMemoryBench::runOurs() {
    try {
        // Declared before the program, so it is destroyed after it, also when an exception leaves
        // this block.
        const OffscreenApplication application;
        m_startMiB = residentMiB();
        // One open and close first, so that what Qt keeps once it has drawn is in the baseline.
        std::optional<Program> program;
        program.emplace(m_path);
        program.reset();
        m_beforeMiB = residentMiB();
        program.emplace(m_path);
        m_openMiB = residentMiB();
        // Frames count from 0: a movie of 250 ends at 249.
        const int last = m_movie.frames - 1;
        jumpToLast(*program, last);
        m_jumpMiB = residentMiB();
        program.reset();
        // Lets work that closing left in the message queue run before memory is read.
        vcl::Application->ProcessMessages();
        m_closedMiB = residentMiB();
        // The same again: memory that each movie leaves behind grows here, one-time state does not.
        program.emplace(m_path);
        jumpToLast(*program, last);
        program.reset();
        vcl::Application->ProcessMessages();
        m_closedAgainMiB = residentMiB();
        // Replaces the initial "not run" only after every reading has been taken, so the report
        // never shows a partly filled set.
        m_failure.clear();
    } catch (const std::exception& e) {
        m_failure = e.what();
    }
}

void ProgramMemoryBench::report(const Report& report) const {
    report.section("Memory of the program (main form, offscreen Qt) on " + m_movie.description +
                   ": resident, as the kernel counts it");
    if (!m_failure.empty()) {
        report.note("not measured: " + m_failure);
        return;
    }
    report.note("before opening " + fixed(m_beforeMiB, 0) + " MiB, opened on frame 0 " +
                fixed(m_openMiB, 0) + " MiB");
    report.note("after a jump to the last frame: " + fixed(m_jumpMiB, 0) + " MiB (target <= 200)");
    report.note("after closing: " + fixed(m_closedMiB, 0) + " MiB, " +
                fixed(m_closedMiB - m_beforeMiB, 1) +
                " MiB more than before opening (target: what the movie took is given back)");
    report.note("after opening, jumping and closing a second time: " + fixed(m_closedAgainMiB, 0) +
                " MiB, " + fixed(m_closedAgainMiB - m_closedMiB, 1) +
                " MiB more than after the first");
    report.note("one-time state: " + fixed(m_startMiB, 0) +
                " MiB before the first opening of all; the first open and close (code paged in, "
                "fonts, the form's classes, one decoder) left " +
                fixed(m_beforeMiB - m_startMiB, 1) + " MiB, in the baseline above");
}

} // namespace bench
