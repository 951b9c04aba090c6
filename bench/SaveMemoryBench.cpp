// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/SaveMemoryBench.h"

#include "bench/AviMovie.h"
#include "bench/ProgramDriver.h"
#include "bench/Timing.h"
#include "export/FrameBitmap.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace bench {

// Measures how far resident memory rises while one frame is saved. For each requested frame,
// runOurs() opens the movie in a new Program, moves it to the frame, reads the resident memory,
// resets the peak, saves and reads the peak. report() prints the collected pairs, or only the
// failure text if anything threw.
SaveMemoryBench::SaveMemoryBench(const Movie& movie, std::string path, std::vector<int> frames)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_frames(std::move(frames)) {}

void SaveMemoryBench::runOurs() {
    // The process id keeps benchmarks running at the same time from writing to one file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("stillpick_bench_" + std::to_string(getpid()) + ".bmp"))
                                 .string();
    try {
        const OffscreenApplication application;
        const AviMovie movie(m_path);
        const AVIFILEINFO info = movie.fileInfo();
        for (const int frame : m_frames) {
            Program program(m_path);
            program.form().FrameEdit->SetValue(frame);
            vcl::Application->ProcessMessages();
            if (readoutFrame(program.form()) != frame)
                throw std::runtime_error("the frame spin edit did not go to frame " +
                                         std::to_string(frame));
            // The open figure is read before the save and with program still alive, so both
            // figures include the opened movie and their ratio shows what saving adds.
            Save save{frame, residentMiB(), 0};
            resetPeak();
            SaveFrameBitmap(file, info, movie.stream(), frame);
            save.peakMiB = peakSinceResetMiB();
            m_saves.push_back(save);
        }
        m_failure.clear();
    } catch (const std::exception& e) {
        m_failure = e.what();
    }
    // The error_code overload reports failure without throwing, so a run that stopped before
    // writing the file still ends normally.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

void SaveMemoryBench::report(const Report& report) const {
    report.section("Memory of saving a frame of " + m_movie.description +
                   " (Save Image's routine) beside the program with the movie open on that frame "
                   "(main form, offscreen Qt): resident, as the kernel counts it");
    if (!m_failure.empty()) {
        report.note("not measured: " + m_failure);
        return;
    }
    for (const Save& save : m_saves)
        report.note("frame " + std::to_string(save.frame) + ": open " + fixed(save.openMiB, 0) +
                    " MiB, peak while saving " + fixed(save.peakMiB, 0) +
                    " MiB: " + fixed(save.peakMiB / save.openMiB, 2) + " x (target <= 1.5)");
}

} // namespace bench
