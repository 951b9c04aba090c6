// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/FfmpegTool.h"

#include "bench/Spawn.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bench {

namespace {

// The order of the arguments matters: FFmpeg applies options before -i to the input and those
// after it to the output. The thread count and the seek therefore come first, and the frame limit
// and pixel format after the path.
std::vector<std::string> ffmpegArgs(const std::string& ffmpeg, const FfmpegDecode& decode) {
    std::vector<std::string> argv{ffmpeg, "-nostdin", "-v", "error"};
    if (decode.threads)
        argv.insert(argv.end(), {"-threads", std::to_string(*decode.threads)});
    if (decode.seekSeconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", *decode.seekSeconds);
        argv.insert(argv.end(), {"-accurate_seek", "-ss", seconds});
    }
    argv.insert(argv.end(), {"-i", decode.path, "-an", "-frames:v", std::to_string(decode.frames)});
    // -y is needed because /dev/null already exists and FFmpeg would otherwise refuse to overwrite
    // it with its standard input turned off.
    if (decode.convert)
        argv.insert(argv.end(), {"-pix_fmt", "bgr24", "-f", "rawvideo", "-y", "/dev/null"});
    else
        argv.insert(argv.end(), {"-f", "null", "-"});
    return argv;
}

} // namespace

std::optional<double> timeFfmpegDecode(const std::string& ffmpeg, const FfmpegDecode& decode,
                                       int runs) {
    const auto argv = ffmpegArgs(ffmpeg, decode);
    std::optional<double> best;
    for (int i = 0; i < runs; ++i) {
        const TimedRun run = runTimed(argv);
        // One failed run discards the times measured so far, so a result means that every run
        // succeeded.
        if (run.exitCode != 0)
            return std::nullopt;
        // The first run is compared with itself. Runs of 2.0, 1.5 and 1.8 seconds leave 2.0, then
        // 1.5, then 1.5. With no runs the result stays empty.
        best = std::min(best.value_or(run.seconds), run.seconds);
    }
    return best;
}

std::optional<double> ffmpegPeakMiB(const std::string& python, const std::string& ffmpeg,
                                    const FfmpegDecode& decode) {
    // With -c, Python's sys.argv[0] is "-c" itself, so sys.argv[1:] is exactly the FFmpeg command
    // appended below. The script exits with FFmpeg's own code, which lets the check on the exit
    // code see a failure inside the child.
    std::vector<std::string> argv{python, "-c",
                                  "import resource, subprocess, sys\n"
                                  "code = subprocess.run(sys.argv[1:]).returncode\n"
                                  "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
                                  "sys.exit(code)\n"};
    const auto ffmpegArgv = ffmpegArgs(ffmpeg, decode);
    argv.insert(argv.end(), ffmpegArgv.begin(), ffmpegArgv.end());
    const auto out = std::filesystem::temp_directory_path() / "stillpick_bench_ffmpeg_peak";
    const bool ran = runTimed(argv, out.string()).exitCode == 0;
    std::ifstream in(out);
    double kib = 0;
    // The number is read before the file is removed, and the removal happens whether or not the
    // run succeeded.
    const bool read = static_cast<bool>(in >> kib);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    if (!ran || !read)
        return std::nullopt;
    // Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB.
    return kib / 1024;
}

} // namespace bench
