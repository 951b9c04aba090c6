#include "bench/ProgramMemoryBench.h"

#include "bench/ProgramDriver.h"
#include "bench/Timing.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace bench {

ProgramMemoryBench::ProgramMemoryBench(const Movie& movie, std::string path)
    : m_movie(movie)
    , m_path(std::move(path)) {}

void ProgramMemoryBench::runOurs() {
    try {
        const OffscreenApplication application;
        // One open and close first, so that what Qt keeps once it has drawn is in the baseline.
        std::optional<Program> program;
        program.emplace(m_path);
        program.reset();
        m_beforeMiB = residentMiB();
        program.emplace(m_path);
        m_openMiB = residentMiB();
        const int last = m_movie.frames - 1;
        program->form().FrameEdit->SetValue(last);
        vcl::Application->ProcessMessages();
        if (readoutFrame(program->form()) != last)
            throw std::runtime_error("the frame spin edit did not go to frame " +
                                     std::to_string(last));
        m_jumpMiB = residentMiB();
        program.reset();
        vcl::Application->ProcessMessages();
        m_closedMiB = residentMiB();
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
                fixed(m_closedMiB - m_beforeMiB, 0) +
                " MiB more than before opening (target: what the movie took is given back)");
}

} // namespace bench
