// SPDX-License-Identifier: GPL-3.0-or-later
// stillpick_playback_bench: the "AVIVideo" device playing a range beside mpv playing the same
// range, on the same CPUs, into the same kind of sound server. See bench/README.md.
#include "bench/BenchMedia.h"
#include "bench/NameList.h"
#include "bench/Report.h"
#include "bench/playback/MpvPeer.h"
#include "bench/playback/OurPlayer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtWidgetSet.h"
#include "tests/platform/mci/PulseServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace bench;

// The keys named here repeat those in cases(), so a new case has to be added in both places.
constexpr const char* usage =
    "usage: stillpick_playback_bench [--only LIST] [--repeat N]\n"
    "  --only LIST  only these cases: 1080p,720p,2160p\n"
    "  --repeat N   every case N times, the two players taking turns at going first (default 1)\n";

struct Options {
    // Empty means every case. Keys are not checked against cases(): an unknown one simply matches
    // nothing.
    std::set<std::string> only;
    int repeat = 1;
};

// Reads the options in any order; a repeated option replaces its earlier value. Returns false on
// an unknown word or an option without its value, and main then prints the usage and exits with 2.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // True when another argument follows. A trailing "--only" therefore falls through to the
        // failing branch instead of reading past the end.
        const bool value = i + 1 < argc;
        if (arg == "--only" && value) {
            options.only = bench::nameList(argv[++i]);
        } else if (arg == "--repeat" && value) {
            // atoi() gives 0 for text that is no number, and max() lifts that and negative values
            // to 1.
            options.repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            return false;
        }
    }
    return true;
}

// One movie and the conditions under which both players get it.
struct Case {
    std::string key; // for --only
    Movie movie;
    // Must be a plain comma list such as "12,13": taskset would accept ranges too, but cpuSet() in
    // the device's player does not.
    std::string cpus; // for taskset and the process's own affinity
    // Decoder threads for mpv; playWithDevice() does not take this number.
    int threads;
};

// Builds the FFmpeg arguments for a generated test picture with a 1000 Hz tone, up to but not
// including the output name. The list called video carries the sound's codec options as well.
Movie withSound(std::string name, std::string description, const std::string& size, int fps,
                std::vector<std::string> video, int frames) {
    // The division is in whole seconds: 150 frames make 6 s at 25 per second and 5 s at 30. Keep
    // frames a multiple of fps, or the movie comes out shorter than the count stored with it: 160
    // at 25 would also give 6 s, which is 150 frames.
    std::vector<std::string> args = {"-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc2=size=" + size + ":rate=" + std::to_string(fps) +
                                         ":duration=" + std::to_string(frames / fps),
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=1000:sample_rate=48000:duration=" +
                                         std::to_string(frames / fps)};
    // Placed after both inputs, since FFmpeg applies options to the file that follows them, here
    // the output.
    args.insert(args.end(), video.begin(), video.end());
    // The rate is stored as a double, so that frames / fps in the two players is not cut to whole
    // seconds.
    return {std::move(name), std::move(description), std::move(args), frames,
            static_cast<double>(fps)};
}

std::vector<Case> cases() {
    // Shared by the 1080p and 2160p cases, so a change here alters both. A key frame comes at
    // least every 50 frames, with up to 2 B-frames in a row.
    const std::vector<std::string> h264 = {"-c:v", "libx264",    "-preset", "fast",     "-g",
                                           "50",   "-bf",        "2",       "-pix_fmt", "yuv420p",
                                           "-c:a", "libmp3lame", "-b:a",    "128k"};
    return {
        {"1080p",
         withSound("play_h264_1080p25.avi", "1080p25 H.264 (GOP 50, B-frames), MP3 sound",
                   "1920x1080", 25, h264, 150),
         "12,13", 2},
        {"720p",
         withSound("play_mjpeg_720p25.avi", "720p25 MJPEG, PCM sound", "1280x720", 25,
                   {"-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le"}, 150),
         "12,13", 2},
        {"2160p",
         withSound("play_h264_2160p30.avi", "2160p30 H.264 (GOP 50, B-frames), MP3 sound",
                   "3840x2160", 30, h264, 150),
         "11,12,13,14", 4},
    };
}

Figure ours(double value) {
    return {"AVIVideo", value, ""};
}

// The reason goes along only when the figure is missing; a present value gets an empty one.
Figure peer(const std::optional<double>& value, const std::string& why) {
    return {"mpv", value, value ? "" : why};
}

} // namespace

// Sets up the environment, the widget set and the sound server before the first case, as both
// players depend on them. A missing sound server ends the run with 1, while a movie that cannot be
// made costs only its own case.
int main(int argc, char** argv) {
    // The final 0 keeps a platform the caller has chosen. This has to come before the widget set
    // is made, because Qt reads the variable when its application starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program's widget set: the device's pictures and notifications come through its posted
    // calls.
    const vcl::ApplicationScope scope(std::make_unique<vcl::qt::QtWidgetSet>(argc, argv));
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const Report report;
    // Declared before mpv and therefore destroyed after it; it has to run for as long as either
    // player needs sound.
    mcitest::PulseServer server;
    if (!server.failure().empty()) {
        std::fprintf(stderr, "no sound server for the benchmark: %s\n", server.failure().c_str());
        return 1;
    }
    // Points the device in this process at the benchmark's server, replacing any inherited value.
    // MpvPeer gets the same address through its constructor.
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    unsetenv("STILLPICK_AUDIO_OUTPUT");
    // One Xvfb serves every case and run; its start is not part of any measured time.
    const MpvPeer mpv(server.address());

    for (const Case& c : cases()) {
        if (!options.only.empty() && options.only.count(c.key) == 0)
            continue;
        // The movie is prepared before the runs, so making it does not count towards either
        // player's figures.
        const std::string path =
            ensureMovie(STILLPICK_BENCH_FFMPEG, STILLPICK_BENCH_MEDIA_DIR, c.movie);
        if (path.empty()) {
            std::fprintf(stderr, "FFmpeg could not make %s; left out\n", c.movie.name.c_str());
            continue;
        }
        std::vector<double> ratios; // our CPU over mpv's, one per run
        for (int run = 0; run < options.repeat; ++run) {
            report.section("playback: " + c.movie.description + ", frames 0.." +
                           std::to_string(c.movie.frames - 1) + " on CPUs " + c.cpus +
                           (options.repeat > 1 ? ", run " + std::to_string(run + 1) : ""));
            // Odd runs let mpv go first, so that neither side always finds the CPUs warm.
            PlayResult a;
            PeerResult b;
            if (run % 2 == 1)
                b = mpv.play(path, c.movie, c.cpus, c.threads);
            a = playWithDevice(path, c.movie, c.cpus);
            if (run % 2 == 0)
                b = mpv.play(path, c.movie, c.cpus, c.threads);
            // A run in which mpv gave no figure adds no ratio, so there may be fewer ratios than
            // runs. 180 ms against 200 ms gives 0.90.
            if (b.cpuMsPerSecond)
                ratios.push_back(a.cpuMsPerSecond / *b.cpuMsPerSecond);
            // When mpv has no count, the reason is printed in its place.
            report.note("frames dropped: AVIVideo " + std::to_string(a.dropped) + " of " +
                        std::to_string(c.movie.frames) + ", mpv " +
                        (b.dropped ? std::to_string(*b.dropped) : b.why) + " (goal 0)");
            // The device's clock is its sound's: a stalled sound holds the picture without a
            // drop, and only the time between paints shows it.
            report.note("longest time between two pictures: AVIVideo " + fixed(a.longestHoldMs, 1) +
                        " ms (one frame: " + fixed(1000 / c.movie.fps, 1) + " ms)");
            report.compare("CPU time per second of movie", ours(a.cpuMsPerSecond),
                           peer(b.cpuMsPerSecond, b.why), Unit::Milliseconds);
            report.compare("A/V offset, mean", ours(a.meanOffsetMs), peer(b.meanOffsetMs, b.why),
                           Unit::Milliseconds);
            report.compare("A/V offset, worst (goal <= 20 ms)", ours(a.worstOffsetMs),
                           peer(b.worstOffsetMs, b.why), Unit::Milliseconds);
            report.compare("Play to first picture", ours(a.firstPictureMs),
                           peer(b.firstPictureMs, b.why), Unit::Milliseconds);
            report.compare("loop restart gap", ours(a.loopGapMs), peer(b.loopGapMs, b.why),
                           Unit::Milliseconds);
        }
        // A single ratio has no spread to show. After sorting, the ends are the extremes and size
        // / 2 is the middle: index 1 of 3. With an even number it is the upper of the two middle
        // ones, index 2 of 4.
        if (ratios.size() > 1) {
            std::sort(ratios.begin(), ratios.end());
            report.note("CPU, AVIVideo over mpv, over " + std::to_string(ratios.size()) +
                        " runs: " + fixed(ratios.front(), 2) + " to " + fixed(ratios.back(), 2) +
                        ", median " + fixed(ratios[ratios.size() / 2], 2) + " (goal <= 0.90)");
        }
    }
    // The goals are printed, not enforced: missing one does not change the exit status.
    return 0;
}
