// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/WaveExportBench.h"

#include "bench/CpuAffinity.h"
#include "bench/Spawn.h"
#include "bench/Timing.h"
#include "export/AviWrite.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

// What the program does with File > Extract Wave Audio, less the dialog: the movie opened as
// OpenMovie opens it, then the writer. Throws when the movie has no sound or the copy fails.
void exportWave(const std::string& movie, const std::string& target) {
    // These raw pointers have no owner, so each way out of the function has to release by hand
    // whatever was obtained before it.
    PAVIFILE file = nullptr;
    PAVISTREAM audio = nullptr;
    if (AVIFileOpen(&file, movie.c_str(), OF_READ, nullptr) != AVIERR_OK)
        throw std::runtime_error("AVIFileOpen failed");
    // The file is already open at this point, so it is released before the throw; the stream was
    // never obtained and needs nothing.
    if (AVIFileGetStream(file, &audio, streamtypeAUDIO, 0) != AVIERR_OK) {
        AVIFileRelease(file);
        throw std::runtime_error("no audio stream");
    }
    AVISTREAMINFO info{};
    AVIStreamInfo(audio, &info, sizeof info);
    TAVIWRITE writer(target);
    // Stays 0 when the writer did not open, so the check at the end reports that case as a failed
    // export too.
    std::int64_t bytes = 0;
    if (writer.Opened)
        bytes = writer.CopyStream(info, audio);
    // Closed before the result is judged, so that the caller reads the size of a finished file,
    // and the stream goes before the file it came from.
    writer.Close();
    AVIStreamRelease(audio);
    AVIFileRelease(file);
    if (bytes <= 0 || !std::filesystem::exists(target))
        throw std::runtime_error("the export failed");
}

} // namespace

// 7200 s x 44100 samples x 2 channels x 2 bytes gives the 1.27 GB; `-ac 2` doubles the mono sine.
// There is no picture, so the frame count and frame rate are 0.
Movie waveMovie() {
    return {"wave_pcm_s16_stereo_44100_2h.avi",
            "a 2-hour 44.1 kHz 16-bit stereo track (1.27 GB)",
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=7200", "-ac", "2",
             "-c:a", "pcm_s16le"},
            0,
            0};
}

// `path` is moved from here, so m_dir is derived from m_path, which is declared, and therefore
// initialised, before it.
WaveExportBench::WaveExportBench(const Movie& movie, std::string path, std::string ffmpeg, int runs)
    : m_movie(movie)
    , m_path(std::move(path))
    , m_ffmpeg(std::move(ffmpeg))
    , m_runs(runs)
    , m_cpu([] {
        const std::vector<int> cpus = allowedCpus();
        return cpus.empty() ? 0 : cpus.front();
    }())
    , m_dir(std::filesystem::path(m_path).parent_path()) {
    std::error_code error;
    const auto shm = std::filesystem::space("/dev/shm", error);
    // Asks for more than three times the movie's size, about 3.8 GB for a 1.27 GB movie. file_size
    // sets `error` too, so it is tested again after that call; on any failure the wave files stay
    // beside the movie.
    if (!error && shm.available > 3 * std::filesystem::file_size(m_path, error) && !error)
        m_dir = "/dev/shm";
}

void WaveExportBench::runOurs() {
    std::vector<double> ours;
    std::vector<double> peer;
    for (int i = 0; i < m_runs; ++i) {
        // With five runs, ours goes first in runs 0, 2 and 4 and FFmpeg in runs 1 and 3.
        if (i % 2 == 0) {
            runOurOnce(ours);
            runPeerOnce(peer);
        } else {
            runPeerOnce(peer);
            runOurOnce(ours);
        }
    }
    // One failed run is enough to withhold a side's figure: its reason stays in `why`, and the
    // times of its other runs are not used.
    if (!ours.empty() && m_ours.why.empty())
        m_ours.value = *std::min_element(ours.begin(), ours.end());
    if (!peer.empty() && m_peer.why.empty())
        m_peer.value = *std::min_element(peer.begin(), peer.end());
}

void WaveExportBench::runOurOnce(std::vector<double>& times) {
    const std::string target = m_dir + "/stillpick_wave_ours.wav";
    try {
        const OnCpus pinned({m_cpu});
        // Done before the clock starts, so the reset is not timed. The mark restarts from what the
        // process holds resident now, so the peak includes that memory as well as the export's.
        resetPeak();
        const auto start = Clock::now();
        exportWave(m_path, target);
        times.push_back(secondsSince(start) * 1000);
        m_oursPeakMiB = std::max(m_oursPeakMiB, peakSinceResetMiB());
        m_oursBytes = std::filesystem::file_size(target);
    } catch (const std::exception& e) {
        m_ours.why = e.what();
    }
    // Reached after a failure as well, so a partial file does not stay behind; the error_code form
    // does not throw when there is no file.
    std::error_code error;
    std::filesystem::remove(target, error);
}

// FFmpeg's peak memory is its own report (-benchmark): a process started from this one counts
// this one's memory as its own until it execs, and so would ru_maxrss through wait4. The shell
// runs FFmpeg as a child of its own, small, process.
void WaveExportBench::runPeerOnce(std::vector<double>& times) {
    const std::string target = m_dir + "/stillpick_wave_ffmpeg.wav";
    const std::string log = m_dir + "/stillpick_wave_ffmpeg.log";
    // The word after the script becomes $0, so the CPU, FFmpeg, the movie and the target are $1 to
    // $4, and quoting them keeps paths with spaces whole. The closing `exit $status` passes
    // FFmpeg's result on and keeps FFmpeg from being the last command, which a shell may run in
    // its own place.
    const TimedRun run = runTimed(
        {"sh", "-c",
         "taskset -c \"$1\" \"$2\" -nostdin -hide_banner -nostats -benchmark -threads 1 -y -i "
         "\"$3\" -vn -c:a copy \"$4\" 2>&1; status=$?; exit $status",
         "sh", std::to_string(m_cpu), m_ffmpeg, m_path, target},
        log);
    std::error_code error;
    m_peerBytes = std::filesystem::file_size(target, error);
    std::filesystem::remove(target, error);
    std::ifstream output(log);
    // The number starts 7 characters on, after "maxrss=", and stod stops at the unit:
    // "maxrss=20480KiB" gives 20480 / 1024 = 20 MiB. The highest of the runs is kept.
    for (std::string line; std::getline(output, line);)
        if (const auto at = line.find("maxrss="); at != std::string::npos)
            m_peerPeakMiB = std::max(m_peerPeakMiB, std::stod(line.substr(at + 7)) / 1024);
    std::filesystem::remove(log, error);
    if (run.exitCode != 0)
        m_peer.why = "ffmpeg failed";
    else
        times.push_back(run.seconds * 1000);
}

void WaveExportBench::report(const Report& report) const {
    report.section("Wave export of " + m_movie.description + " into " + m_dir + ", on CPU " +
                   std::to_string(m_cpu) + ", best of " + std::to_string(m_runs) + " each");
    report.compare("open + copy into a .wav", m_ours, m_peer, Unit::Milliseconds);
    std::string memory = "peak resident memory: ours " + fixed(m_oursPeakMiB, 0) +
                         " MiB (the whole stream in one block), ffmpeg " + fixed(m_peerPeakMiB, 0) +
                         " MiB";
    // The ratio is left out unless both peaks are known, which also avoids a division by zero.
    // Peaks of 1300 and 50 MiB would read "x26.0".
    if (m_oursPeakMiB > 0 && m_peerPeakMiB > 0)
        memory += ", ours x" + fixed(m_oursPeakMiB / m_peerPeakMiB, 1) + " of ffmpeg's";
    report.note(memory);
    report.note("wave file sizes: ours " + std::to_string(m_oursBytes) + " bytes, ffmpeg's " +
                std::to_string(m_peerBytes) + " (ffmpeg adds a LIST INFO chunk)");
}

} // namespace bench
