// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/RangeSaveBench.h"

#include "bench/AviMovie.h"
#include "bench/CpuAffinity.h"
#include "bench/ProgramDriver.h"
#include "bench/Spawn.h"
#include "bench/Timing.h"
#include "export/FrameRangeSave.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one side's files, on /dev/shm when it has room for `bytes`.
std::string freshFolder(const std::string& name, std::uintmax_t bytes) {
    // Passing an error code keeps a missing /dev/shm from throwing; the temporary directory is
    // used instead.
    std::error_code error;
    const auto shm = fs::space("/dev/shm", error);
    // Asks for more than twice the pixel bytes: 100 frames of 1920x1080 are 622,080,000 bytes, so
    // over 1,244,160,000 must be free.
    const fs::path root =
        !error && shm.available > 2 * bytes ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = root / ("stillpick_range_" + name);
    // Files left from an earlier run would be included in the count that checks whether a save was
    // complete.
    fs::remove_all(folder, error);
    // Unlike the calls above, this one throws on failure, so a side never starts without its
    // folder.
    fs::create_directories(folder);
    return folder.string();
}

// Counts the entries directly in the folder; a default-constructed directory_iterator is the end
// of the range.
std::size_t filesIn(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The movie's frame size as the program sees it, for the files' size.
AVIFILEINFO fileInfo(const std::string& path) {
    PAVIFILE file = nullptr;
    if (AVIFileOpen(&file, path.c_str(), OF_READ, nullptr) != AVIERR_OK)
        throw std::runtime_error("AVIFileOpen failed");
    AVIFILEINFO info{};
    AVIFileInfo(file, &info, sizeof info);
    AVIFileRelease(file);
    return info;
}

// Widened before the first multiplication, since 1000 frames of 1920x1080 take 6,220,800,000
// bytes, more than 32 bits hold. File headers and row padding are not counted.
std::uintmax_t rangeBytes(const AVIFILEINFO& info, int frames) {
    return std::uintmax_t{info.dwWidth} * info.dwHeight * 3 * static_cast<unsigned>(frames);
}

// Seconds of our range save of frames 0 to `frames` - 1 into `folder`; throws when it fails.
double saveOurs(const AviMovie& movie, const AVIFILEINFO& info, const std::string& folder,
                int frames) {
    const auto start = Clock::now();
    const FrameRangeOutcome outcome =
        SaveFrameRange(folder + "/shot.bmp", info, movie.stream(), 0, frames - 1, "Saving");
    // Read before the checks, so that listing the folder is not part of the time.
    const double seconds = secondsSince(start);
    if (!outcome.FrameProblem.empty() || !outcome.WriteProblem.empty())
        throw std::runtime_error(outcome.FrameProblem + outcome.WriteProblem);
    // A save that skipped files without reporting a problem would otherwise look fast.
    if (filesIn(folder) != static_cast<std::size_t>(frames))
        throw std::runtime_error("not every file was written");
    return seconds;
}

// Builds the command that saves the same frames as our side. For 100 frames the filter is
// between(n,0,99), with both ends included. The -frames:v limit lets ffmpeg stop there instead of
// reading the rest of the movie, and -vsync 0 keeps it from repeating or dropping frames. One
// thread count serves the decoder and the filters.
std::vector<std::string> ffmpegCommand(const std::string& ffmpeg, const std::string& path,
                                       int threads, int frames, const std::string& folder) {
    const std::string n = std::to_string(threads);
    return {ffmpeg,
            "-nostdin",
            "-v",
            "error",
            "-threads",
            n,
            "-filter_threads",
            n,
            "-i",
            path,
            "-an",
            "-vf",
            "select='between(n,0," + std::to_string(frames - 1) + ")'",
            "-vsync",
            "0",
            "-frames:v",
            std::to_string(frames),
            "-y",
            folder + "/out_%05d.bmp"};
}

double saveFfmpeg(const std::string& ffmpeg, const std::string& path, int threads, int frames,
                  const std::string& folder) {
    const TimedRun run = runTimed(ffmpegCommand(ffmpeg, path, threads, frames, folder));
    if (run.exitCode != 0)
        throw std::runtime_error("ffmpeg failed");
    if (filesIn(folder) != static_cast<std::size_t>(frames))
        throw std::runtime_error("ffmpeg wrote another number of files");
    // Wall time of the whole process, its start-up and opening of the movie included.
    return run.seconds;
}

// Keeps the highest rate: 100 frames in 2 s give 50, and a later run of 2.5 s, at 40, does not
// replace it. The first run is compared with 0.
void keepBest(Figure& figure, int frames, double seconds) {
    figure.value = std::max(figure.value.value_or(0), frames / seconds);
}

} // namespace

// The name, the generator arguments and the two numbers at the end have to agree: 4 seconds at 25
// frames per second make the 100 frames.
Movie rawMovie() {
    return {"raw_bgr24_1920x1080_100.avi",
            "1080p uncompressed BGR",
            {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=4", "-an", "-c:v",
             "rawvideo", "-pix_fmt", "bgr24"},
            100,
            25};
}

RangeSaveBench::RangeSaveBench(const Movie& movie, std::string path, std::string ffmpeg, int frames,
                               int runs)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_ffmpeg(std::move(ffmpeg))
    , m_frames(frames)
    , m_runs(runs) {}

void RangeSaveBench::runOurs() {
    // Read before the loop below limits the process to fewer CPUs, so that each row picks from the
    // full list.
    const std::vector<int> cpus = allowedCpus();
    // A machine with two or three usable CPUs gets the row for one CPU only.
    for (const int count : {1, 4})
        if (static_cast<int>(cpus.size()) >= count)
            m_results.push_back({count});
    // The rows are filled in before this point, so that a failure in the set-up has somewhere to
    // leave its reason.
    try {
        const OffscreenApplication application;
        const AVIFILEINFO info = fileInfo(m_path);
        const std::uintmax_t bytes = rangeBytes(info, m_frames);
        for (Result& result : m_results) {
            // Lasts for one row, so both sides work on the same CPUs; ffmpeg, as a child process,
            // inherits the limit.
            const OnCpus on({cpus.begin(), cpus.begin() + result.cpus});
            const auto ours = [&] {
                const std::string folder = freshFolder("ours", bytes);
                // Caught here rather than outside, so that the folder is still removed and the
                // other side and later runs go on.
                try {
                    // Opened as the program has it open: the reader's start-up is the range's.
                    const AviMovie movie(m_path);
                    keepBest(result.ours, m_frames, saveOurs(movie, info, folder, m_frames));
                } catch (const std::exception& e) {
                    result.ours.why = e.what();
                }
                fs::remove_all(folder);
            };
            const auto peer = [&] {
                const std::string folder = freshFolder("ffmpeg", bytes);
                try {
                    keepBest(result.peer, m_frames,
                             saveFfmpeg(m_ffmpeg, m_path, result.cpus, m_frames, folder));
                } catch (const std::exception& e) {
                    result.peer.why = e.what();
                }
                fs::remove_all(folder);
            };
            for (int run = 0; run < m_runs; ++run) {
                // The sides take turns at going first, so that a drift in the machine's speed or
                // temperature does not always fall on the same one.
                if (run % 2 == 0) {
                    ours();
                    peer();
                } else {
                    peer();
                    ours();
                }
            }
            // A run can fail after an earlier one has set a value. Dropping the value makes one
            // failure count for the whole row.
            if (!result.ours.why.empty())
                result.ours.value.reset();
            if (!result.peer.why.empty())
                result.peer.value.reset();
        }
    } catch (const std::exception& e) {
        for (Result& result : m_results)
            result.ours.why = e.what();
    }
}

void RangeSaveBench::report(const Report& report) const {
    report.section("Saving frames 0-" + std::to_string(m_frames - 1) + " of " +
                   m_movie.description + " as BMP files, in turn with FFmpeg, best of " +
                   std::to_string(m_runs) + " each");
    for (const Result& result : m_results)
        report.compare(std::to_string(result.cpus) + " CPU" + (result.cpus > 1 ? "s" : "") +
                           ", as many threads",
                       result.ours, result.peer, Unit::FramesPerSecond, 1.0);
}

RangeMemoryBench::RangeMemoryBench(const Movie& movie, std::string path, Tools tools, int frames)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_tools(std::move(tools))
    , m_frames(frames) {}

void RangeMemoryBench::runOurs() {
    try {
        const OffscreenApplication application;
        const AVIFILEINFO info = fileInfo(m_path);
        const AviMovie movie(m_path);
        // For 100 frames this saves 10 and then 100; memory that grows with the length of the
        // range shows as a gap between the two peaks.
        for (const int frames : {m_frames / 10, m_frames}) {
            const std::string folder = freshFolder("memory", rangeBytes(info, frames));
            m_before = residentMiB();
            // Comes right before the save, so that a higher peak from the set-up or the previous
            // range is not reported for this one.
            resetPeak();
            saveOurs(movie, info, folder, frames);
            (frames == m_frames ? m_peakLong : m_peakShort) = peakSinceResetMiB();
            fs::remove_all(folder);
        }
    } catch (const std::exception& e) {
        m_why = e.what();
    }
}

// FFmpeg's peak is its ru_maxrss as a python parent sees it: a child of this process would start
// with this process's high-water mark.
void RangeMemoryBench::runPeers() {
    const std::uintmax_t bytes = rangeBytes(fileInfo(m_path), m_frames);
    const std::string folder = freshFolder("memory_ffmpeg", bytes);
    // The script runs its arguments as a command, prints the peak of its finished child and passes
    // the exit code on, so a failing ffmpeg is noticed below.
    std::vector<std::string> argv{m_tools.python, "-c",
                                  "import resource, subprocess, sys\n"
                                  "code = subprocess.run(sys.argv[1:]).returncode\n"
                                  "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
                                  "sys.exit(code)\n"};
    // Takes one thread for each CPU this process may use.
    const auto command = ffmpegCommand(m_tools.ffmpeg, m_path,
                                       static_cast<int>(allowedCpus().size()), m_frames, folder);
    argv.insert(argv.end(), command.begin(), command.end());
    const fs::path out = fs::temp_directory_path() / "stillpick_bench_range_peak";
    // The second argument names the file that the script's printed number is read back from.
    if (runTimed(argv, out.string()).exitCode == 0) {
        std::ifstream in(out);
        double kib = 0;
        // Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB. Output that is not a number
        // leaves the peak as it was.
        if (in >> kib)
            m_peerPeak = kib / 1024;
    }
    // With an error code the clean-up cannot throw over a file that will not go away.
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove_all(folder, ignored);
}

void RangeMemoryBench::report(const Report& report) const {
    report.section("Peak resident memory saving " + std::to_string(m_frames) + " frames of " +
                   m_movie.description + " as BMP files");
    if (!m_why.empty()) {
        report.note("ours n/a (" + m_why + ")");
        return;
    }
    report.note("ours: " + fixed(m_before, 0) + " MiB resident before (Qt, the movie open), peak " +
                fixed(m_peakShort, 0) + " MiB over " + std::to_string(m_frames / 10) + " frames, " +
                fixed(m_peakLong, 0) + " MiB over " + std::to_string(m_frames) +
                " (flat: the same)");
    report.note("ffmpeg select: " + fixed(m_peerPeak, 0) + " MiB");
}

} // namespace bench
