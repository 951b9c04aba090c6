// SPDX-License-Identifier: GPL-3.0-or-later
// stillpick_bench: the AVIFile layer beside FFmpeg and OpenCV, in one run. See README.md.
#include "bench/AviMovie.h"
#include "bench/BenchMedia.h"
#include "bench/BmpSaveBench.h"
#include "bench/NameList.h"
#include "bench/OpenBench.h"
#include "bench/ProgramMemoryBench.h"
#include "bench/RandomAccessBench.h"
#include "bench/RangeSaveBench.h"
#include "bench/SaveMemoryBench.h"
#include "bench/StepButtonsBench.h"
#include "bench/SteppingBench.h"
#include "bench/Timing.h"
#include "bench/WaveExportBench.h"
#include "platform/vfw/ReturnMemory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace bench;

// Builds a list of benchmarks from the command line, runs them and prints a report. Each benchmark
// is added only when it is wanted and its movie could be made, and building the list measures
// nothing yet. The run then takes three passes over the same list: our side of each entry, then
// the peers of each, then the reports. The passes must stay apart and in this order, because the
// memory peaks are read from this one process.
constexpr const char* usage =
    "usage: stillpick_bench [--large]\n"
    "                       [--only open,random,stepping,memory,wave,bmp,buttons,range,save]\n"
    "                       [--movie TEXT] [--media DIR]\n"
    "  --large      also open a 2.3 GB OpenDML movie (made once, kept in the media directory)\n"
    "  --only LIST  run only these benchmarks\n"
    "  --movie TEXT random access and stepping only on the movies whose file name holds TEXT\n"
    "  --media DIR  where the movies are made and kept (default: " STILLPICK_BENCH_MEDIA_DIR ")\n";

// The defaults run every benchmark except the large movie, on all movies.
struct Options {
    bool large = false;
    std::set<std::string> only;
    std::string mediaDir = STILLPICK_BENCH_MEDIA_DIR;
    std::string movie; // random and stepping only on movies whose file name holds this
    // An empty list wants everything. Names are not checked against the known ones, so a misspelt
    // name simply selects nothing.
    bool wants(const std::string& name) const { return only.empty() || only.count(name) > 0; }
};

// Returns false on an unknown argument, and also when an option that takes a value comes last: a
// final "--media" fails its `i + 1 < argc` test and falls through to the last branch. A repeated
// option replaces the earlier value.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--large") {
            options.large = true;
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = bench::nameList(argv[++i]);
        } else if (arg == "--movie" && i + 1 < argc) {
            options.movie = argv[++i];
        } else if (arg == "--media" && i + 1 < argc) {
            options.mediaDir = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// One benchmark to run. The name is shown in the progress lines and also chooses the wording of
// the memory note; the peak stays 0 until our side has run.
struct Entry {
    std::string name;
    std::unique_ptr<Benchmark> benchmark;
    double oursPeakMiB = 0;
};

} // namespace

// Exits with 2 and the usage text on bad arguments, otherwise with 0, even when some movies could
// not be made and their benchmarks were left out.
int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const Tools tools{STILLPICK_BENCH_FFMPEG, STILLPICK_BENCH_PYTHON, STILLPICK_BENCH_OPENCV_SCRIPT,
                      STILLPICK_BENCH_USABLE_CPUS};
    // The allocator as the program sets it at its start, so that its memory is measured.
    vfw::returnMemoryAsItIsFreed();
    // Declared before `entries` so that it is destroyed after them: the library outlives every
    // benchmark.
    const AviFileLibrary aviFile;

    std::vector<Entry> entries;
    // Gives the path of the movie, or an empty one after a message. Every caller tests for the
    // empty path and leaves out just that benchmark, so one failed movie does not stop the run.
    const auto movie = [&](const Movie& m) {
        const std::string path = ensureMovie(tools.ffmpeg, options.mediaDir, m);
        if (path.empty())
            std::fprintf(stderr, "FFmpeg could not make %s; left out\n", m.name.c_str());
        return path;
    };
    if (options.wants("open")) {
        if (const auto path = movie(longMovie()); !path.empty())
            entries.push_back({"open", std::make_unique<OpenBench>(longMovie(), path, 20)});
        // Within the "open" branch, so --large has no effect when --only leaves "open" out.
        if (options.large)
            if (const auto path = movie(largeMovie()); !path.empty())
                entries.push_back({"open", std::make_unique<OpenBench>(largeMovie(), path, 10)});
    }
    // Random access on the long-GOP movies; stepping on those and on the intra-only ones.
    std::vector<std::pair<Movie, bool>> movies{{mpeg4Movie(), true},
                                               {h264Movie(), true},
                                               {mpeg4LongGopMovie(), true},
                                               {mpeg4NoBframesMovie(), true},
                                               {h264UhdMovie(), true}};
    // The false marks them as not long-GOP, which keeps them out of random access below.
    for (const Movie& m : intraMovies())
        movies.emplace_back(m, false);
    for (const auto& [m, longGop] : movies) {
        // Without --movie the text is empty, and an empty text is found in every name, so all
        // movies are chosen.
        const bool chosen = m.name.find(options.movie) != std::string::npos;
        const bool random = chosen && longGop && options.wants("random");
        const bool stepping = chosen && options.wants("stepping");
        // Tested before the movie is asked for, so that no time goes into making one that no
        // benchmark will use.
        if (!random && !stepping)
            continue;
        // Asked for once and shared by both benchmarks of this movie.
        const std::string path = movie(m);
        if (path.empty())
            continue;
        if (random)
            entries.push_back({"random", std::make_unique<RandomAccessBench>(m, path, tools, 24)});
        if (stepping)
            entries.push_back(
                {"stepping", std::make_unique<SteppingBench>(m, path, tools, 300, longGop)});
    }
    if (options.wants("wave"))
        if (const auto path = movie(waveMovie()); !path.empty())
            entries.push_back(
                {"wave", std::make_unique<WaveExportBench>(waveMovie(), path, tools.ffmpeg, 2)});
    if (options.wants("bmp"))
        if (const auto path = movie(mpeg4Movie()); !path.empty())
            entries.push_back({"bmp", std::make_unique<BmpSaveBench>(mpeg4Movie(), path, 0, 10)});
    // Last, because it brings Qt into the process.
    if (options.wants("memory"))
        if (const auto path = movie(h264Movie()); !path.empty())
            entries.push_back({"memory", std::make_unique<ProgramMemoryBench>(h264Movie(), path)});
    if (options.wants("save"))
        if (const auto path = movie(h264UhdMovie()); !path.empty())
            entries.push_back({"save", std::make_unique<SaveMemoryBench>(h264UhdMovie(), path,
                                                                         std::vector<int>{0, 60})});
    // The --movie text narrows the three save movies in the loop; a movie it rules out is not made
    // either.
    if (options.wants("range")) {
        for (const Movie& m : {h264Movie(), intraMovies().front(), rawMovie()})
            if (m.name.find(options.movie) != std::string::npos)
                if (const auto path = movie(m); !path.empty())
                    entries.push_back(
                        {"range", std::make_unique<RangeSaveBench>(m, path, tools.ffmpeg, 100, 3)});
        // Added whatever --movie says, as its name is not compared.
        if (const auto path = movie(longMovie()); !path.empty())
            entries.push_back(
                {"range", std::make_unique<RangeMemoryBench>(longMovie(), path, tools, 10000)});
    }
    if (options.wants("buttons"))
        if (const auto path = movie(mpeg4Movie()); !path.empty())
            entries.push_back(
                {"buttons", std::make_unique<StepButtonsBench>(mpeg4Movie(), path, 300)});

    // Every AVIFile measurement first, so that the process's peak memory then is ours alone.
    for (Entry& e : entries) {
        std::fprintf(stderr, "measuring AVIFile: %s\n", e.name.c_str());
        // Reset before each entry, so that the peak read after runOurs belongs to this entry and
        // not to a hungrier one before it.
        resetPeak();
        e.benchmark->runOurs();
        e.oursPeakMiB = peakSinceResetMiB();
    }
    double oursPeakMiB = 0;
    // The largest of the peaks, not their sum: 80, 120 and 95 MiB give 120. With no entries it
    // stays 0.
    for (const Entry& e : entries)
        oursPeakMiB = std::max(oursPeakMiB, e.oursPeakMiB);
    // A loop of its own: peers run inside the first loop would raise the peaks of the entries
    // after them.
    for (Entry& e : entries) {
        std::fprintf(stderr, "measuring peers: %s\n", e.name.c_str());
        e.benchmark->runPeers();
    }

    const Report report;
    std::printf("stillpick_bench: ratios are our speed over the peer's (above 1: faster)\n");
    // Reports come only after all measuring, in the order the entries were added.
    for (const Entry& e : entries) {
        e.benchmark->report(report);
        char peak[80];
        // snprintf cuts a text that is too long for the buffer instead of writing past it, so a
        // longer wording needs a larger array to show whole.
        std::snprintf(peak, sizeof peak, "%s peak resident memory here: %.0f MiB",
                      e.name == "buttons" || e.name == "memory" || e.name == "range" ||
                              e.name == "save"
                          ? "Program"
                          : "AVIFile",
                      e.oursPeakMiB);
        report.note(peak);
    }
    char peak[160];
    std::snprintf(peak, sizeof peak,
                  "Peak resident memory of our side (ru_maxrss over every part of ours, all run "
                  "before any peer): %.0f MiB",
                  oursPeakMiB);
    report.section(peak);
    return 0;
}
