#include "bench/FfmpegTool.h"

#include "bench/Spawn.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

std::optional<double> timeFfmpegDecode(const std::string& ffmpeg, const FfmpegDecode& decode,
                                       int runs) {
    std::vector<std::string> argv{ffmpeg, "-nostdin", "-v", "error"};
    if (decode.threads)
        argv.insert(argv.end(), {"-threads", std::to_string(*decode.threads)});
    if (decode.seekSeconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", *decode.seekSeconds);
        argv.insert(argv.end(), {"-accurate_seek", "-ss", seconds});
    }
    argv.insert(argv.end(), {"-i", decode.path, "-an", "-frames:v", std::to_string(decode.frames),
                             "-pix_fmt", "bgr24", "-f", "rawvideo", "-y", "/dev/null"});
    std::optional<double> best;
    for (int i = 0; i < runs; ++i) {
        const TimedRun run = runTimed(argv);
        if (run.exitCode != 0)
            return std::nullopt;
        best = std::min(best.value_or(run.seconds), run.seconds);
    }
    return best;
}

} // namespace bench
