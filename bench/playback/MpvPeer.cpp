// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/playback/MpvPeer.h"

#include "tests/support/SpawnArguments.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs mpv as a child process and turns what it reports into the benchmark's figures. The
// constructor writes the Lua script to the media directory and starts an Xvfb, whose display
// number it learns through a pipe; the destructor ends that server. Each play() then runs mpv to
// completion twice, once over the range and once looping its first second. The script's closing
// line on stderr goes to a log file, which is parsed after mpv has exited, while CPU time comes
// from the kernel's account of the child. An empty display name marks a failed start, and play()
// checks it first.
extern char** environ;

namespace bench {

namespace {

// Prints, at the end: seconds from the script's start to the first picture, seconds from the
// first picture to the end (or to the fourth restart of the loop), the drop counters, the mean
// and worst |A-V| in ms, and the number of restarts.
constexpr const char* script = R"(local t0 = mp.get_time()
local first, last, jumps, finish = nil, nil, 0, nil
local worst, sum, n, drops, decoderDrops = 0, 0, 0, 0, 0
local loops = mp.get_opt("stillpick-loops") == "yes"
mp.observe_property("time-pos", "number", function(_, t)
  if not t then return end
  if not first then first = mp.get_time() end
  if last and t < last - 0.2 then
    jumps = jumps + 1
    if loops and jumps == 4 then finish = mp.get_time(); mp.command("quit") end
  end
  last = t
end)
mp.add_periodic_timer(0.02, function()
  local a = mp.get_property_number("avsync")
  if a and first then a = math.abs(a); if a > worst then worst = a end; sum = sum + a; n = n + 1 end
  drops = mp.get_property_number("frame-drop-count", drops)
  decoderDrops = mp.get_property_number("decoder-frame-drop-count", decoderDrops)
end)
mp.register_event("shutdown", function()
  finish = finish or mp.get_time()
  first = first or finish
  io.stderr:write(string.format("STILLPICK %.4f %.4f %d %d %.3f %.3f %d\n", first - t0,
    finish - first, drops, decoderDrops, n > 0 and sum / n * 1000 or -1, worst * 1000, jumps))
end)
)";

// What one mpv process yielded: cpuSeconds from wait4(), the rest from the script's STILLPICK
// line. The defaults stand when mpv could not be started or printed no such line.
struct Run {
    // True when every field of the report line could be read; the exit status plays no part.
    bool ok = false;
    double cpuSeconds = 0;
    double firstSeconds = 0;
    // From the first picture to the end, or to the fourth restart in the looped run.
    double spanSeconds = 0;
    int dropped = 0;
    double meanMs = 0;
    double worstMs = 0;
    int jumps = 0;
};

// Starts argv[0], looked up in PATH, with stdout discarded. A negative stderrFd leaves the child
// with this process's stderr, and fd3, when given, becomes descriptor 3 in the child. Returns -1
// on failure; on success the caller has to wait for the child.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            int stderrFd, int fd3 = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    if (fd3 >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    const auto args = testsupport::spawnArguments(argv);
    const auto envp = testsupport::spawnArguments(env);
    pid_t pid = -1;
    // posix_spawnp() returns its error number directly, so anything but 0 means there is no child
    // to wait for.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

MpvPeer::MpvPeer(std::string pulseServer)
    : m_pulseServer(std::move(pulseServer)) {
    std::filesystem::create_directories(STILLPICK_BENCH_MEDIA_DIR);
    m_script = std::string(STILLPICK_BENCH_MEDIA_DIR) + "/stillpick_stats.lua";
    // The temporary stream is flushed and closed at the end of this statement, so the script is
    // complete on disk before mpv loads it.
    std::ofstream(m_script) << script;
    int fds[2];
    // Without a pipe m_display stays empty and m_xvfb stays -1, so play() reports the failure and
    // the destructor has nothing to stop.
    if (pipe(fds) != 0)
        return;
    // With -displayfd the server picks a free display itself and writes its number to descriptor 3
    // once it accepts clients, so no number is fixed here and no polling is needed.
    m_xvfb = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   {}, -1, fds[1]);
    // The parent's write end has to go before the read: if Xvfb exits without writing, the read
    // then returns 0 instead of blocking for good.
    close(fds[1]);
    char buffer[32] = {};
    // One byte of the zeroed buffer is held back as the terminator atoi() needs. "7" and a newline
    // give the display ":7".
    const ssize_t n = m_xvfb > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
    close(fds[0]);
    if (n > 0)
        m_display = ":" + std::to_string(std::atoi(buffer));
}

MpvPeer::~MpvPeer() {
    if (m_xvfb > 0) {
        kill(m_xvfb, SIGTERM);
        // Reaps the server after the signal, so that it does not stay behind as a zombie.
        waitpid(m_xvfb, nullptr, 0);
    }
}

namespace {

// Runs one mpv to its end and blocks meanwhile. The log is overwritten by each run, so after
// play() it holds the output of the last one started.
Run runMpv(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    Run run;
    const std::string log = std::string(STILLPICK_BENCH_MEDIA_DIR) + "/mpv_stderr.txt";
    FILE* out = std::fopen(log.c_str(), "w");
    if (!out)
        return run;
    const pid_t pid = spawn(argv, env, fileno(out));
    // The child has its own copy of the descriptor, so the parent can close its stream at once.
    std::fclose(out);
    if (pid <= 0)
        return run;
    int status = 0;
    rusage usage{};
    // wait4() gives the usage of this child alone. taskset replaces itself with mpv under the same
    // pid, so the figure is mpv's, with its threads included.
    wait4(pid, &status, 0, &usage);
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("STILLPICK ", 0) != 0)
            continue;
        // 10 is the length of "STILLPICK " with its space. The fields must be read in the order
        // the script's format string writes them.
        std::istringstream fields(line.substr(10));
        int decoderDrops = 0;
        fields >> run.firstSeconds >> run.spanSeconds >> run.dropped >> decoderDrops >>
            run.meanMs >> run.worstMs >> run.jumps;
        // Pictures dropped at output and in the decoder count as one figure: 2 and 1 give 3.
        run.dropped += decoderDrops;
        run.ok = static_cast<bool>(fields);
    }
    return run;
}

} // namespace

PeerResult MpvPeer::play(const std::string& path, const Movie& movie, const std::string& cpus,
                         int threads) const {
    PeerResult result;
    if (m_display.empty()) {
        result.why = "Xvfb did not start";
        return result;
    }
    const std::vector<std::string> env = {"DISPLAY=" + m_display, "PULSE_SERVER=" + m_pulseServer};
    // --no-config keeps the user's settings out, --hwdec=no keeps decoding on the CPU where it is
    // measured, and --really-quiet silences mpv's own messages but not the script, which writes to
    // stderr itself.
    const std::vector<std::string> common = {"taskset",
                                             "-c",
                                             cpus,
                                             "mpv",
                                             "--no-config",
                                             "--really-quiet",
                                             "--vo=x11",
                                             "--ao=pulse",
                                             "--hwdec=no",
                                             "--vd-lavc-threads=" + std::to_string(threads),
                                             "--geometry=960x540",
                                             "--script=" + m_script};
    std::vector<std::string> range = common;
    range.insert(range.end(), {"--frames=" + std::to_string(movie.frames), path});
    const Run played = runMpv(range, env);
    if (!played.ok) {
        result.why =
            "mpv failed (see " + std::string(STILLPICK_BENCH_MEDIA_DIR) + "/mpv_stderr.txt)";
        return result;
    }
    // The movie's length, not the time mpv took: 150 frames at 25 per second are 6 s, so 1.5 s of
    // CPU time give 250 ms per second.
    const double seconds = movie.frames / movie.fps;
    result.dropped = played.dropped;
    result.cpuMsPerSecond = played.cpuSeconds * 1000 / seconds;
    result.meanOffsetMs = played.meanMs;
    result.worstOffsetMs = played.worstMs;
    result.firstPictureMs = played.firstSeconds * 1000;

    // One second looped: the fourth restart ends the run.
    std::vector<std::string> loop = common;
    loop.insert(loop.end(),
                {"--ab-loop-a=0", "--ab-loop-b=1", "--script-opts=stillpick-loops=yes", path});
    const Run looped = runMpv(loop, env);
    // The span holds four passes of one second and four restarts: 4.2 s leave 0.2 s, or 50 ms for
    // each restart. With fewer restarts the sum would not hold, so the figure stays empty.
    if (looped.ok && looped.jumps == 4)
        result.loopGapMs = (looped.spanSeconds - 4.0) * 1000 / 4;
    return result;
}

} // namespace bench
