// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BmpSaveBench.h"

#include "bench/AviMovie.h"
#include "bench/Timing.h"
#include "export/FrameBitmap.h"

#include <exception>
#include <filesystem>
#include <unistd.h>

namespace bench {

BmpSaveBench::BmpSaveBench(const Movie& movie, std::string path, int frame, int repeats)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_frame(frame)
    , m_repeats(repeats) {}

// The movie is opened and its file information read once, outside the timed call, so the median
// covers the saves alone. On an exception the figure keeps no value and the message replaces its
// "not run".
void BmpSaveBench::runOurs() {
    // The process id keeps two benchmark runs at the same time from writing to the same file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("stillpick_bench_" + std::to_string(getpid()) + ".bmp"))
                                 .string();
    try {
        const AviMovie movie(m_path);
        const AVIFILEINFO info = movie.fileInfo();
        m_save.value = medianMsAfterWarmUp(
            m_repeats, [&] { SaveFrameBitmap(file, info, movie.stream(), m_frame); });
    } catch (const std::exception& e) {
        m_save.why = e.what();
    }
    // Reached after a failure as well, when the file may not exist, so the error from removing it
    // is dropped.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

void BmpSaveBench::runPeers() {
    try {
        const AviMovie movie(m_path);
        // The reader is created and destroyed inside the timed call. One kept between repeats
        // could answer from a frame it had already decoded, and the save beside it opens its own
        // reader each time.
        m_decode.value = medianMsAfterWarmUp(m_repeats, [&] {
            AviFrameReader reader(movie);
            reader.frame(m_frame);
        });
    } catch (const std::exception& e) {
        m_decode.why = e.what();
    }
}

void BmpSaveBench::report(const Report& report) const {
    report.section(
        "Saving frame " + std::to_string(m_frame) + " of " + m_movie.description +
        " as a BMP file, beside decoding it alone with a fresh frame reader (median of " +
        std::to_string(m_repeats) + ")");
    report.compare("save (decode, draw, write)", m_save, m_decode, Unit::Milliseconds);
}

} // namespace bench
