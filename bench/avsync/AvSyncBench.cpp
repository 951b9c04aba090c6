// SPDX-License-Identifier: GPL-3.0-or-later
// stillpick_avsync_bench: what a user sees and hears when the program plays a movie, beside
// mpv on the same X server, CPUs and sound server, from one independent recording of the screen
// and the sound server's output. See bench/README.md.
#include "bench/BenchMedia.h"
#include "bench/NameList.h"
#include "bench/avsync/AvMovies.h"
#include "bench/avsync/Measurements.h"
#include "bench/avsync/MpvPlayer.h"
#include "bench/avsync/Recorder.h"
#include "bench/avsync/StillpickPlayer.h"
#include "tests/platform/mci/PulseServer.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <set>
#include <sstream>

using namespace avsync;

namespace {

constexpr const char* usage =
    "usage: stillpick_avsync_bench [--only LIST] [--repeat N] [--plays N] [--cpus LIST]\n"
    "                              [--helpers LIST] [--keep] [--mpv-whole]\n"
    "  --only LIST     only these movies: mjpeg,mp3,h264,uhd,pcm\n"
    "  --repeat N      every measurement N times, the players taking turns (default 1)\n"
    "  --plays N       plays in a row for the start glitches (default 100)\n"
    "  --cpus LIST     the players' CPUs (taskset's form); 2-CPU cases take the first two\n"
    "                  (default: the last four this process may use)\n"
    "  --helpers LIST  the X server's, sound server's and recorder's CPUs (default: the rest)\n"
    "  --keep          keep the recordings in the media directory\n"
    "  --mpv-whole     mpv shows the whole movie scaled into its window, not the program's\n"
    "                  corner of it: its CPU and sound figures only\n";

// Empty CPU lists mean that the option was not given, and main() fills them in. An empty `only`
// selects every movie.
struct Options {
    std::set<std::string> only;
    int repeat = 1;
    int plays = 100;
    std::vector<int> cpus;
    std::vector<int> helpers;
    bool keep = false;
    bool mpvWhole = false;
    bool wants(const std::string& name) const { return only.empty() || only.count(name) > 0; }
};

// Reads taskset's list form: "0-2,5" gives 0, 1, 2, 5. The order is kept and matters, as a movie's
// players get the first CPUs of the list. A range that runs downwards adds nothing, and std::stoi
// throws on text that is not a number.
std::vector<int> cpuList(const std::string& text) {
    std::vector<int> cpus;
    std::istringstream list(text);
    for (std::string part; std::getline(list, part, ',');) {
        const auto dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int cpu = first; cpu <= last; ++cpu)
            cpus.push_back(cpu);
    }
    return cpus;
}

// The reverse of cpuList, with ranges written out: 0, 1, 2, 5 becomes "0,1,2,5". An empty list
// gives an empty string.
std::string cpuText(const std::vector<int>& cpus) {
    std::string text;
    for (int cpu : cpus)
        text += (text.empty() ? "" : ",") + std::to_string(cpu);
    return text;
}

// Returns false at the first argument it does not know, and main() then prints the usage.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch and ends in the `return
        // false` below.
        const bool value = i + 1 < argc;
        if (arg == "--only" && value) {
            options.only = bench::nameList(argv[++i]);
        } else if (arg == "--repeat" && value) {
            // atoi gives 0 for text that is not a number, so such a value, like 0 or a negative
            // one, becomes 1.
            options.repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--plays" && value) {
            options.plays = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--cpus" && value) {
            options.cpus = cpuList(argv[++i]);
        } else if (arg == "--helpers" && value) {
            options.helpers = cpuList(argv[++i]);
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--mpv-whole") {
            options.mpvWhole = true;
        } else {
            return false;
        }
    }
    return true;
}

// The CPUs this process may use.
std::vector<int> allowedCpus() {
    cpu_set_t set;
    // Cleared first, so that the list comes out empty if the call fails.
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

// Pid 0 means the calling thread. Threads and processes started from it later inherit the mask, so
// this has to run before anything that should stay on these CPUs is started.
void pinTo(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// One movie of the run and what is measured on it, for each player in turn.
struct MovieCase {
    // What --only selects by. Cases may share a key: all the PCM formats use "pcm", so they are
    // chosen together.
    std::string key;
    bench::Movie movie;
    // The most CPUs the players get; main() lowers it when fewer were given.
    int cpuCount = 2;
    // Called once for each player that came up, in every repeat, so it must not depend on which
    // player it gets.
    std::function<void(Measurements&, Player&)> measure;
    // FFmpeg's own decoding times the file's flashes: not with B-frames in AVI, whose pictures it
    // times a reordering delay late.
    bool fileRow = true;
};

// Builds the whole list, whatever --only says; main() does the filtering. Frame ranges are
// inclusive and must lie within seconds x fps frames: 20 s at 25 fps has frames 0 to 499.
std::vector<MovieCase> movieCases(const Options& options) {
    const SoundFormat pcm{"pcm_s16le", 48000, 2};
    std::vector<MovieCase> cases;
    cases.push_back({"mjpeg",
                     patternMovie("av_mjpeg_pcm_1280x720_25.avi", "MJPEG 720p25, PCM 48 kHz", 1280,
                                  720, 25, 20, mjpeg(), pcm),
                     2, [plays = options.plays](Measurements& bench, Player& player) {
                         // 250 frames, which is 10 s at 25 fps.
                         bench.play(player, "From frame 0, MJPEG 720p25 + PCM", {0, 249},
                                    ShowSync | ShowStart | ShowFrames | ShowCpu);
                         // 50 frames, the 2 s of the title. In MJPEG each frame is a key frame, so
                         // going back to frame 50 needs no earlier frame decoded.
                         bench.loop(player, "Loop seam, intra-only 2 s range", {50, 99}, 4);
                         bench.series(player, "Start of a play", {25, 54}, plays);
                         bench.close(player, "Window closed during a play", {0, 499});
                     }});
    cases.push_back({"mp3",
                     patternMovie("av_mjpeg_mp3_1280x720_25.avi", "MJPEG 720p25, MP3 48 kHz", 1280,
                                  720, 25, 20, mjpeg(), {"libmp3lame", 48000, 2}),
                     2, [](Measurements& bench, Player& player) {
                         // Each play is 150 frames, or 6 s; the last one ends at frame 424 of 499.
                         // The four later starts share one title.
                         for (int from : {0, 50, 125, 200, 275})
                             bench.play(player,
                                        from == 0 ? "MP3 sound, range from frame 0"
                                                  : "MP3 sound, range from frame 50-275",
                                        {from, from + 149}, ShowSync | ShowStart);
                     }});
    cases.push_back(
        {"h264",
         patternMovie("av_h264_1920x1080_25_gop250.avi", "H.264 1080p25, GOP 250, PCM 48 kHz", 1920,
                      1080, 25, 20, h264(250), pcm),
         2,
         [](Measurements& bench, Player& player) {
             bench.play(player, "1080p25 H.264 on 2 CPUs", {0, 499},
                        ShowFrames | ShowCpu | ShowSync);
             // Key frames are at 0 and 250, so reaching frame 240 means decoding from frame 0, and
             // the play then crosses the key frame at 250.
             bench.play(player, "Long GOP 1080p: From far from a key frame", {240, 289},
                        ShowStart | ShowLast | ShowFrames);
             // Frames 225 to 274 have the key frame at 250 in their middle, and every return to
             // 225 has to start decoding from frame 0 again.
             bench.loop(player, "Long GOP 1080p: loop across a key frame", {225, 274}, 3);
         },
         false});
    cases.push_back(
        {"uhd",
         patternMovie("av_h264_3840x2160_30_gop300.avi", "H.264 2160p30, GOP 300, PCM 48 kHz", 3840,
                      2160, 30, 20, h264(300), pcm),
         4,
         [](Measurements& bench, Player& player) {
             // All of the movie: 20 s at 30 fps is 600 frames.
             bench.play(player, "2160p30 H.264 on 4 CPUs", {0, 599},
                        ShowFrames | ShowCpu | ShowSync);
             // With key frames 300 apart, frame 280 depends on decoding from frame 0, and the
             // range crosses the next key frame at 300.
             bench.play(player, "Long GOP 2160p: From far from a key frame", {280, 339},
                        ShowStart | ShowLast | ShowFrames);
         },
         false});
    const std::vector<SoundFormat> formats = {{"pcm_s16le", 96000, 2}, {"pcm_s24le", 96000, 2},
                                              {"pcm_s16le", 64000, 2}, {"pcm_s24le", 48000, 2},
                                              {"pcm_s16le", 96000, 1}, {"pcm_s16le", 48000, 1},
                                              {"pcm_s16le", 48000, 2}};
    for (const SoundFormat& format : formats) {
        const std::string bits = format.codec == "pcm_s24le" ? "24" : "16";
        // The division is whole: 96000 reads "96 kHz", and a rate such as 44100 would read "44
        // kHz".
        const std::string what = "PCM " + std::to_string(format.rate / 1000) + " kHz " + bits +
                                 "-bit " + (format.channels == 1 ? "mono" : "stereo");
        // Rate, bits and channels are all in the name, as in "av_pcm_96000_24_2ch.avi", so that no
        // two formats share a file.
        const std::string name = "av_pcm_" + std::to_string(format.rate) + "_" + bits + "_" +
                                 std::to_string(format.channels) + "ch.avi";
        // `what` is captured by value because the lambda runs long after this turn of the loop has
        // ended. The range is the whole movie: 8 s at 25 fps is 200 frames.
        cases.push_back(
            {"pcm", patternMovie(name, "MJPEG 640x360, " + what, 640, 360, 25, 8, mjpeg(), format),
             2, [what](Measurements& bench, Player& player) {
                 bench.play(player, what, {0, 199}, ShowLevel | ShowSync);
             }});
    }
    return cases;
}

} // namespace

// The order of set-up matters: the CPUs are settled and this process pinned before anything is
// started, then the sound server comes up, then the movies are played. Exits with 2 for bad
// arguments and 1 without a sound server.
int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::vector<int> allowed = allowedCpus();
    // With CPUs 0 to 7 allowed, the players get 4 to 7. The minimum keeps the start of the range
    // inside the list when fewer than four are allowed.
    if (options.cpus.empty())
        options.cpus.assign(allowed.end() - std::min<std::ptrdiff_t>(4, allowed.size()),
                            allowed.end());
    // The helpers get what the players do not use: 0 to 3 in the same example.
    if (options.helpers.empty())
        for (int cpu : allowed)
            if (std::find(options.cpus.begin(), options.cpus.end(), cpu) == options.cpus.end())
                options.helpers.push_back(cpu);
    // Nothing is left over when the players take every allowed CPU; the helpers then share them
    // all.
    if (options.helpers.empty())
        options.helpers = allowed;
    // The servers and the recorder start from this process and keep its CPUs.
    pinTo(options.helpers);

    // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
    // when the application object is made, so it has to be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // Taken out of the environment that processes started from here on inherit, so a setting of
    // the caller's shell does not reach them.
    unsetenv("STILLPICK_AUDIO_OUTPUT");
    const mcitest::PulseServer server;
    if (!server.failure().empty()) {
        std::fprintf(stderr, "no sound server for the benchmark: %s\n", server.failure().c_str());
        return 1;
    }
    // Declared after the server, so it is destroyed before the server whose address it uses.
    const SinkKeepAlive keepAlive(server.address(), mcitest::PulseServer::sink);
    const std::string recordings = std::string(STILLPICK_BENCH_MEDIA_DIR) + "/avsync";
    std::filesystem::create_directories(recordings);
    Measurements bench({STILLPICK_BENCH_FFMPEG, server.address(), mcitest::PulseServer::sink,
                        cpuText(options.helpers), recordings, options.keep});

    for (const MovieCase& c : movieCases(options)) {
        if (!options.wants(c.key))
            continue;
        // An empty path means that the movie could not be made; the run goes on with the next one.
        const std::string path =
            bench::ensureMovie(STILLPICK_BENCH_FFMPEG, STILLPICK_BENCH_MEDIA_DIR, c.movie);
        if (path.empty()) {
            std::fprintf(stderr, "FFmpeg could not make %s; left out\n", c.movie.name.c_str());
            continue;
        }
        // A four-CPU movie run with --cpus 0,1 gets 2. Without this limit the copy below would
        // read past the end of the list.
        const int count = std::min<int>(c.cpuCount, static_cast<int>(options.cpus.size()));
        const std::string cpus =
            cpuText(std::vector<int>(options.cpus.begin(), options.cpus.begin() + count));
        std::printf("\n%s on CPUs %s\n", c.movie.description.c_str(), cpus.c_str());
        bench.setMovie(c.movie);
        // Done once per movie, outside the repeats, since it measures the file and not a player.
        if (c.fileRow)
            bench.movieItself(c.movie.description + ": the file as FFmpeg decodes it", path);
        for (int repeat = 0; repeat < options.repeat; ++repeat) {
            bench.setMovie(c.movie);
            // A fresh program (and X server) each time; mpv on the same server while the
            // program waits; who goes first alternates.
            StillpickPlayer ours(path, c.movie.frames, cpus, server.address());
            // mpv is left out of this repeat too, because it plays on the display that belongs to
            // the program.
            if (!ours.ready()) {
                std::fprintf(stderr, "the program's window did not come up\n");
                continue;
            }
            bench.setDisplay(ours.display());
            // The mpv player is made inside the lambda, so it exists just for its own measurements
            // and is gone before the program's turn or the next repeat. A failure to start costs
            // only mpv's figures.
            const auto mpv = [&] {
                MpvPlayer peer(path, c.movie.fps, ours.display(), cpus, count, server.address(),
                               recordings + "/mpv.socket", options.mpvWhole);
                if (peer.ready())
                    c.measure(bench, peer);
                else
                    std::fprintf(stderr, "mpv did not come up\n");
            };
            // Repeat 0 measures the program first and repeat 1 mpv first. The two tests exclude
            // each other, so mpv runs once per repeat.
            if (repeat % 2 == 1)
                mpv();
            c.measure(bench, ours);
            if (repeat % 2 == 0)
                mpv();
        }
    }
    bench.printTable();
    return 0;
}
