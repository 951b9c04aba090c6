// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/OpenBench.h"

#include "bench/AviMovie.h"
#include "bench/LibavPeer.h"
#include "bench/Timing.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <exception>
#include <malloc.h>
#include <optional>

namespace bench {

// Times how long the AVIFile layer and libavformat take to open the same movie, and measures the
// heap one open movie holds. Each side opens it once more than the repeat count, drops the first
// time and takes the median in milliseconds. An exception ends that side and leaves its reason in
// the figure. The index entry count comes from the peer's run, so the heap note needs both sides
// to have run.
OpenBench::OpenBench(const Movie& movie, std::string path, int repeats)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_repeats(repeats) {}

void OpenBench::runOurs() {
    try {
        std::vector<double> times;
        for (int i = 0; i <= m_repeats; ++i) { // the first run only warms the page cache
            // Destroyed at the end of each pass, after the time has been read, so closing is not
            // measured.
            std::optional<AviMovie> movie;
            const auto start = Clock::now();
            movie.emplace(m_path);
            if (i > 0)
                times.push_back(secondsSince(start) * 1000);
        }
        m_ours.value = median(times);
        // What an open movie keeps on the heap: its index above all.
        const std::size_t before = mallinfo2().uordblks;
        // Has to stay alive across the second mallinfo2 call, as the difference is what this
        // object has allocated and not freed.
        const AviMovie kept(m_path);
        m_oursHeldBytes = static_cast<double>(mallinfo2().uordblks - before);
    } catch (const std::exception& e) {
        m_ours.why = e.what();
    }
}

void OpenBench::runPeers() {
    try {
        std::vector<double> times;
        for (int i = 0; i <= m_repeats; ++i) {
            const LibavOpen open = libavOpen(m_path);
            m_indexEntries = open.indexEntries;
            if (i > 0)
                times.push_back(open.seconds * 1000);
        }
        m_peer.value = median(times);
    } catch (const std::exception& e) {
        m_peer.why = e.what();
    }
}

void OpenBench::report(const Report& report) const {
    report.section("Opening " + m_movie.description + " (" + std::to_string(m_indexEntries) +
                   " index entries as libavformat counts them; median of " +
                   std::to_string(m_repeats) + ")");
    report.compare("open + stream + info", m_ours, m_peer, Unit::Milliseconds, 1.0);
    // Guards the division: 2,400,000 bytes over 100,000 entries would read 24.0, while zero
    // entries give no note.
    if (m_ours.value && m_indexEntries > 0)
        report.note("AVIFile keeps " + fixed(m_oursHeldBytes / double(m_indexEntries), 1) +
                    " bytes of heap per index entry while the movie is open; libavformat " +
                    std::to_string(sizeof(AVIndexEntry)) +
                    " per entry in its index (target: no more)");
}

} // namespace bench
