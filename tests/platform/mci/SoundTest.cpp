// SPDX-License-Identifier: GPL-3.0-or-later
// Real sound: a PulseAudio server of the test's own with a null sink, whose monitor is recorded
// while the device plays a range of the 1 kHz tone movie.
#include "platform/mci/PlaybackTiming.h"
#include "tests/platform/mci/MciFixture.h"
#include "tests/platform/mci/PulseServer.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mcitest {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// What the sink played while the device played a range, and when the notification came.
struct Heard {
    std::vector<MonitorRecorder::Block> blocks;
    steady_clock::time_point notified;
    Notification notification{};
    DWORD position = 0;
};

// Milliseconds of `frequency` heard, counted in the recording's 10 ms blocks; a block at either
// end with a quarter of the tone (the movies' tones are at a quarter and an eighth of full scale)
// still counts. `last` is set to the last such block.
int toneMillis(const std::vector<MonitorRecorder::Block>& blocks, double frequency,
               std::size_t* last = nullptr) {
    int count = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (toneLevel(blocks[i].samples, frequency, MonitorRecorder::rate) > 0.03) {
            ++count;
            if (last)
                *last = i;
        }
    return count * 10;
}

class MciSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new PulseServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server->failure().empty())
            GTEST_SKIP() << "No PulseAudio server for the test: " << server->failure();
    }

    // Plays `from`..`to` of `movie` through the test's server `passes` times, each pass asked for
    // when the one before has notified (as a loop does), recording the sink's monitor.
    Heard playAndRecord(const std::string& movie, DWORD from, DWORD to, int passes = 1) {
        const ScopedEnv address("PULSE_SERVER", server->address());
        const ScopedEnv output("STILLPICK_AUDIO_OUTPUT", "pulse");
        Heard heard;
        MonitorRecorder recorder(server->address());
        EXPECT_TRUE(recorder.waitForSound());
        TestWindow window;
        MCIDEVICEID device = 0;
        EXPECT_EQ(openDevice(movie, device), MMSYSERR_NOERROR);
        EXPECT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
        EXPECT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, from, to, window.handle()),
                  MMSYSERR_NOERROR);
        for (int pass = 1; pass < passes; ++pass) {
            EXPECT_TRUE(
                pumpUntil([&] { return window.notifications().size() == std::size_t(pass); }));
            EXPECT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, from, to, window.handle()),
                      MMSYSERR_NOERROR);
        }
        EXPECT_TRUE(
            pumpUntil([&] { return window.notifications().size() == std::size_t(passes); }));
        heard.notified = steady_clock::now();
        if (!window.notifications().empty())
            heard.notification = window.notifications().back();
        heard.position = status(device, MCI_STATUS_POSITION);
        // The silence after the range.
        pumpFor(300ms);
        heard.blocks = recorder.finish();
        EXPECT_EQ(closeDevice(device), MMSYSERR_NOERROR);
        heard.notification.device -= static_cast<LPARAM>(device); // 0 when it named the device
        return heard;
    }

    static PulseServer* server;
};

PulseServer* MciSound::server = nullptr;

TEST_F(MciSound, PlaysTheRangesToneThroughTheSoundServerAndNotifiesAfterIt) {
    const Heard heard = playAndRecord(toneMovie(), 0, 49);
    EXPECT_EQ(heard.notification, (Notification{MCI_NOTIFY_SUCCESSFUL, 0}));
    EXPECT_EQ(heard.position, 49u);
    std::size_t last = 0;
    // 50 frames at 25 fps: two seconds, to a block and a half at each end.
    EXPECT_NEAR(toneMillis(heard.blocks, 1000, &last), 2000, 30 * slack);
    ASSERT_FALSE(heard.blocks.empty());
    // The notification comes once the sound has been heard, not long after.
    EXPECT_GE(heard.notified, heard.blocks[last].arrived - 100ms);
    EXPECT_LT(heard.notified, heard.blocks[last].arrived + slack * 500ms);
}

struct LoopCase {
    std::string movie;
    DWORD from;
    DWORD to;
    int lowMillis;  // of the 1 kHz tone in three passes
    int highMillis; // of the 2 kHz tone
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.movie << " " << c.from << " to " << c.to;
}

class MciSoundLoop : public MciSound, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(MciSoundLoop, RestartsTheSoundWithoutAGap) {
    const LoopCase& c = GetParam();
    const Heard heard = playAndRecord(testsupport::mediaPath(c.movie), c.from, c.to, 3);
    EXPECT_EQ(heard.notification, (Notification{MCI_NOTIFY_SUCCESSFUL, 0}));
    EXPECT_NEAR(toneMillis(heard.blocks, 1000), c.lowMillis, 60 * slack);
    EXPECT_NEAR(toneMillis(heard.blocks, 2000), c.highMillis, 60 * slack);
    // Between the first tone and the last, hardly a block of neither: each pass's sound follows
    // the one before's last sample.
    std::size_t first = heard.blocks.size();
    std::size_t last = 0;
    int silent = 0;
    for (std::size_t i = 0; i < heard.blocks.size(); ++i) {
        const bool tone = toneLevel(heard.blocks[i].samples, 1000, MonitorRecorder::rate) > 0.03 ||
                          toneLevel(heard.blocks[i].samples, 2000, MonitorRecorder::rate) > 0.03;
        if (tone) {
            first = std::min(first, i);
            last = i;
        }
    }
    for (std::size_t i = first; i < last; ++i)
        if (toneLevel(heard.blocks[i].samples, 1000, MonitorRecorder::rate) <= 0.03 &&
            toneLevel(heard.blocks[i].samples, 2000, MonitorRecorder::rate) <= 0.03)
            ++silent;
    EXPECT_LE(silent * 10, 2 * 10 * slack) << "ms of silence between the three passes";
}

// Pictures coded on their own; and 1080p H.264 across a key frame from 65 frames after the one
// before, whose first picture is made ready for the next pass while a pass plays.
const LoopCase loopCases[] = {
    {"mci_tones_pcm.avi", 40, 59, 1200, 1200},
    {"mci_tones_h264_1080p.avi", 65, 84, 0, 2400},
};
INSTANTIATE_TEST_SUITE_P(Mci, MciSoundLoop, ::testing::ValuesIn(loopCases),
                         testsupport::PrintedName());

struct ToneCase {
    std::string movie;
    DWORD from;
    DWORD to;
    int lowMillis;  // of the 1 kHz tone of the movie's first two seconds
    int highMillis; // of the 2 kHz tone after
};

void PrintTo(const ToneCase& c, std::ostream* os) {
    *os << c.movie << " " << c.from << " to " << c.to;
}

class MciSoundRange : public MciSound, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(MciSoundRange, StartsAtTheFromFrameAndEndsWithTheToFrame) {
    const ToneCase& c = GetParam();
    const Heard heard = playAndRecord(testsupport::mediaPath(c.movie), c.from, c.to);
    EXPECT_EQ(heard.notification, (Notification{MCI_NOTIFY_SUCCESSFUL, 0}));
    EXPECT_NEAR(toneMillis(heard.blocks, 1000), c.lowMillis, 40 * slack);
    EXPECT_NEAR(toneMillis(heard.blocks, 2000), c.highMillis, 40 * slack);
}

const ToneCase toneCases[] = {
    {"mci_tones_pcm.avi", 40, 59, 400, 400}, {"mci_tones_pcm.avi", 50, 74, 0, 1000},
    {"mci_tones_pcm.avi", 10, 19, 400, 0},   {"mci_tones_adpcm.avi", 40, 59, 400, 400},
    {"mci_tones_mp3.avi", 40, 59, 400, 400}, {"mci_tones_mp3.avi", 50, 74, 0, 1000},
    {"mci_tones_ac3.avi", 40, 59, 400, 400},
};

INSTANTIATE_TEST_SUITE_P(Mci, MciSoundRange, ::testing::ValuesIn(toneCases),
                         testsupport::PrintedName());

// How a channel of the recording compares with FFmpeg's decoding of the same sound, in windows of
// 100 ms, each aligned where it matches best near where the one before matched (the sink's start
// may cut a few milliseconds of the first sound, and a late buffer spoils only its window): the
// median correlation, and the median level of the recording against FFmpeg's, in dB. `lag` is
// where the recording's sound begins, roughly.
struct Likeness {
    double correlation = 0;
    double levelDb = 0;
};

Likeness compare(const std::vector<std::int16_t>& recorded,
                 const std::vector<std::int16_t>& reference, int channel, std::ptrdiff_t lag) {
    constexpr std::ptrdiff_t window = MonitorRecorder::rate / 10;
    const auto frames = [](const std::vector<std::int16_t>& v) {
        return static_cast<std::ptrdiff_t>(v.size() / 2);
    };
    std::vector<double> correlations;
    std::vector<double> levels;
    // The first window searched 25 ms either way, the next ones 2.5 ms from the one before.
    std::ptrdiff_t search = MonitorRecorder::rate / 40;
    // The last window is left out: the range's end.
    for (std::ptrdiff_t at = 0; at + 2 * window <= frames(reference); at += window) {
        double best = -1;
        double level = 0;
        std::ptrdiff_t bestShift = 0;
        for (std::ptrdiff_t shift = -search; shift <= search; ++shift) {
            const std::ptrdiff_t start = at + lag + shift;
            if (start < 0 || start + window > frames(recorded))
                continue;
            double xy = 0, xx = 0, yy = 0;
            for (std::ptrdiff_t i = 0; i < window; ++i) {
                const double x = reference[2 * (at + i) + channel];
                const double y = recorded[2 * (start + i) + channel];
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            const double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
            if (c > best) {
                best = c;
                bestShift = shift;
                level = xx > 0 && yy > 0 ? 10 * std::log10(yy / xx) : -100;
            }
        }
        lag += bestShift;
        search = MonitorRecorder::rate / 400;
        correlations.push_back(best);
        levels.push_back(level);
    }
    if (correlations.empty())
        return {};
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(correlations), median(levels)};
}

struct SoundFormatCase {
    std::string name;      // of the movie mci_pcm_<name>.avi
    std::string reference; // FFmpeg's filter to the stereo the sink plays
    bool levelKept;        // false where the server mixes channels down by rules of its own
};

void PrintTo(const SoundFormatCase& c, std::ostream* os) {
    *os << c.name;
}

class MciSoundFormat : public MciSound, public ::testing::WithParamInterface<SoundFormatCase> {};

// Every PCM an AVI holds: the server gets the source's own rate and channels, a mono source is
// heard at its level on both sides, and what the sink plays is what FFmpeg decodes.
TEST_P(MciSoundFormat, SoundsAsFfmpegDecodesIt) {
    const SoundFormatCase& c = GetParam();
    const std::string movie = testsupport::mediaPath("mci_pcm_" + c.name + ".avi");
    const std::vector<std::int16_t> reference = testsupport::ffmpegSound(movie, c.reference);
    ASSERT_GT(reference.size(), std::size_t{MonitorRecorder::rate});
    const Heard heard = playAndRecord(movie, 0, 49);
    EXPECT_EQ(heard.notification, (Notification{MCI_NOTIFY_SUCCESSFUL, 0}));
    std::vector<std::int16_t> recorded;
    for (const MonitorRecorder::Block& block : heard.blocks)
        recorded.insert(recorded.end(), block.samples.begin(), block.samples.end());
    // Where the rising tone's first swing shows, in each.
    const auto onset = [](const std::vector<std::int16_t>& v) {
        const auto it =
            std::find_if(v.begin(), v.end(), [](std::int16_t x) { return std::abs(x) > 3000; });
        return it == v.end() ? std::ptrdiff_t{-1} : (it - v.begin()) / 2;
    };
    ASSERT_GE(onset(recorded), 0) << "nothing heard";
    // Under ThreadSanitizer the server now and then finds the stream's buffer empty, and what is
    // heard has gaps: there the test is for the races, the sound being heard at all.
    if (slack > 1)
        return;
    for (const int channel : {0, 1}) {
        const Likeness likeness =
            compare(recorded, reference, channel, onset(recorded) - onset(reference));
        std::printf("%s channel %d: correlation %.4f, level %+.2f dB\n", c.name.c_str(), channel,
                    likeness.correlation, likeness.levelDb);
        EXPECT_GE(likeness.correlation, 0.99) << "channel " << channel;
        if (c.levelKept) {
            EXPECT_NEAR(likeness.levelDb, 0, 0.5) << "channel " << channel;
        }
    }
}

const SoundFormatCase soundFormats[] = {
    {"u8_mono_8000", "pan=stereo|c0=c0|c1=c0", true},
    {"s16_mono_22050", "pan=stereo|c0=c0|c1=c0", true},
    {"s16_stereo_96000", "anull", true},
    {"s24_stereo_48000", "anull", true},
    {"s24_mono_192000", "pan=stereo|c0=c0|c1=c0", true},
    {"s32_stereo_64000", "anull", true},
    {"f32_stereo_44100", "anull", true},
    {"f64_mono_48000", "pan=stereo|c0=c0|c1=c0", true},
    {"s16_5.1_48000", "pan=stereo|c0=c0|c1=c1", false},
};

INSTANTIATE_TEST_SUITE_P(Mci, MciSoundFormat, ::testing::ValuesIn(soundFormats),
                         testsupport::PrintedName());

// The sound server going away and coming back while a device is open: a server of each test's
// own, which the test kills and starts again.
class MciSoundServerLoss : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.failure().empty())
            GTEST_SKIP() << "No PulseAudio server for the test: " << server.failure();
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(closeDevice(device), MMSYSERR_NOERROR);
        }
    }
    void openMovie() {
        ASSERT_EQ(openDevice(toneMovie(), device), MMSYSERR_NOERROR);
        ASSERT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
    }
    // Plays frames 0 to 24 (one second of the tone) and returns the milliseconds of it heard.
    int playSecondAndListen() {
        MonitorRecorder recorder(server.address());
        EXPECT_TRUE(recorder.waitForSound());
        const std::size_t before = window.notifications().size();
        EXPECT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 24, window.handle()),
                  MMSYSERR_NOERROR);
        EXPECT_TRUE(pumpUntil([&] { return window.notifications().size() > before; }, 60s));
        EXPECT_EQ(window.notifications().back(),
                  (Notification{MCI_NOTIFY_SUCCESSFUL, LPARAM(device)}));
        pumpFor(300ms);
        return toneMillis(recorder.finish(), 1000);
    }

    PulseServer server;
    const ScopedEnv address{"PULSE_SERVER", server.address()};
    const ScopedEnv output{"STILLPICK_AUDIO_OUTPUT", "pulse"};
    TestWindow window;
    MCIDEVICEID device = 0;
};

TEST_F(MciSoundServerLoss, APlayOutlivesTheServerAndTheNextPlayIsHeardOnItsSuccessor) {
    openMovie();
    // Frames 0 to 74, three seconds; the server dies a little into them.
    ASSERT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 74, window.handle()),
              MMSYSERR_NOERROR);
    ASSERT_TRUE(pumpUntil([&] { return status(device, MCI_STATUS_POSITION) >= 10; }));
    server.kill();
    const steady_clock::time_point killed = steady_clock::now();
    const DWORD atKill = status(device, MCI_STATUS_POSITION);
    std::set<DWORD> shown;
    EXPECT_TRUE(pumpUntil(
        [&] {
            shown.insert(status(device, MCI_STATUS_POSITION));
            return !window.notifications().empty();
        },
        60s));
    const auto took = steady_clock::now() - killed;
    ASSERT_EQ(window.notifications().size(), 1u);
    EXPECT_EQ(window.notifications()[0], (Notification{MCI_NOTIFY_SUCCESSFUL, LPARAM(device)}));
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 74u);
    // The pictures went on one after another (not a jump to the end), in real time: the rest of
    // the range, frame `atKill` already begun, plays for its own length, give or take the load.
    const auto between = std::count_if(shown.begin(), shown.end(),
                                       [&](DWORD frame) { return frame > atKill && frame < 74; });
    EXPECT_GE(between, (74 - static_cast<long>(atKill)) / 4) << "frames shown after the kill";
    const auto rest = (74 - static_cast<int>(atKill)) * 40ms;
    EXPECT_GE(took, rest - 50ms);
    EXPECT_LT(took, rest + slack * 2s);

    // A new server on the same address: the next play connects to it and is heard.
    server.start();
    ASSERT_EQ(server.failure(), "");
    EXPECT_NEAR(playSecondAndListen(), 1000, 40 * slack);
}

// A server that stops answering in the middle of a play (stopped, as a hung one is): the play
// goes on on the steady clock, Stop and Close return at once, and once it goes on the next play is
// heard. The commands run on a thread of the test's own, so that a hang is seen as one.
TEST_F(MciSoundServerLoss, StopAndCloseDoNotWaitForAServerThatStoppedAnswering) {
    openMovie();
    ASSERT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 99, window.handle()),
              MMSYSERR_NOERROR);
    ASSERT_TRUE(pumpUntil([&] { return status(device, MCI_STATUS_POSITION) >= 10; }));
    server.pause();
    const DWORD pausedAt = status(device, MCI_STATUS_POSITION);
    pumpFor(500ms);
    // Half a second is 12 frames; the clock takes a little to find the server silent.
    EXPECT_GE(status(device, MCI_STATUS_POSITION), pausedAt + 6);
    const auto timed = [](auto command) {
        std::packaged_task<void()> task(command);
        std::future<void> done = task.get_future();
        std::thread thread(std::move(task));
        const auto begun = steady_clock::now();
        const bool returned = done.wait_for(10s) == std::future_status::ready;
        const auto took = steady_clock::now() - begun;
        thread.detach();
        return returned ? std::optional(took) : std::nullopt;
    };
    const auto stopped = timed([&] { stop(device, window.handle()); });
    ASSERT_TRUE(stopped) << "Stop did not return";
    EXPECT_LT(*stopped, slack * 500ms);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_TRUE(pumpUntil([&] { return !window.notifications().empty(); }));
    EXPECT_EQ(window.notifications().back(), (Notification{MCI_NOTIFY_ABORTED, LPARAM(device)}));
    const auto closed = timed([&] { closeDevice(std::exchange(device, 0)); });
    server.resume();
    ASSERT_TRUE(closed) << "Close did not return";
    EXPECT_LT(*closed, slack * 500ms);

    // Going on, the server plays the next device's sound.
    openMovie();
    int heard = 0;
    for (int pass = 0; pass < 5 && heard == 0; ++pass)
        heard = playSecondAndListen();
    EXPECT_NEAR(heard, 1000, 40 * slack);
}

TEST_F(MciSoundServerLoss, ADeviceOpenedWithoutAServerIsHeardOnceOneRuns) {
    server.kill();
    openMovie();
    server.start();
    ASSERT_EQ(server.failure(), "");
    // The try made at the open failed; a play within a few seconds of it makes none, a later one
    // connects. Each play is one second: within ten the sound is back.
    int heard = 0;
    for (int pass = 0; pass < 10 && heard == 0; ++pass)
        heard = playSecondAndListen();
    EXPECT_NEAR(heard, 1000, 40 * slack);
}

// Under a file-size limit smaller than the sound server's shared memory (a program started by a
// shell with `ulimit -f`), the device still plays with sound, through private memory; the signal
// the limit raises is not ignored here, so it would end the process. In a process of its own;
// returns its exit code.
int playUnderFileSizeLimit() {
    PulseServer server;
    if (!server.failure().empty())
        return 2;
    const ScopedEnv address("PULSE_SERVER", server.address());
    const ScopedEnv output("STILLPICK_AUDIO_OUTPUT", "pulse");
    MonitorRecorder recorder(server.address());
    if (!recorder.waitForSound())
        return 3;
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    TestWindow window;
    MCIDEVICEID device = 0;
    if (openDevice(toneMovie(), device) != MMSYSERR_NOERROR)
        return 4;
    play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 24, window.handle());
    pumpUntil([&] { return !window.notifications().empty(); });
    pumpFor(300ms);
    const int heard = toneMillis(recorder.finish(), 1000);
    closeDevice(device);
    return std::abs(heard - 1000) <= 40 * slack ? 0 : 5;
}

TEST(MciSoundFileSizeLimit, SoundPlaysThroughPrivateMemory) {
    if (const PulseServer server; !server.failure().empty())
        GTEST_SKIP() << "No PulseAudio server for the test: " << server.failure();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(playUnderFileSizeLimit()), ::testing::ExitedWithCode(0), "");
}

// Where PULSE_SERVER points when no server answers there.
struct AbsentServerCase {
    std::string name;
    bool listening; // a socket that takes the connection and never answers: a hung server
};

void PrintTo(const AbsentServerCase& c, std::ostream* os) {
    *os << c.name;
}

// A private directory, and in it a socket that listens and never accepts.
class MuteSocket {
public:
    explicit MuteSocket(bool listening) {
        char pattern[] = "/tmp/stillpick_mute_XXXXXX";
        if (mkdtemp(pattern))
            m_dir = pattern;
        if (!listening || m_dir.empty())
            return;
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        const std::string path = m_dir + "/native";
        path.copy(name.sun_path, sizeof name.sun_path - 1);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<const sockaddr*>(&name), sizeof name) != 0 ||
            listen(m_fd, 16) != 0)
            m_failure = "no listening socket";
    }
    ~MuteSocket() {
        if (m_fd >= 0)
            close(m_fd);
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }
    MuteSocket(const MuteSocket&) = delete;
    MuteSocket& operator=(const MuteSocket&) = delete;

    std::string address() const { return "unix:" + m_dir + "/native"; }
    const std::string& failure() const { return m_failure; }

private:
    std::string m_dir;
    int m_fd = -1;
    std::string m_failure;
};

class MciSoundAbsent : public ::testing::TestWithParam<AbsentServerCase> {};

TEST_P(MciSoundAbsent, PlaysRunSilentlyInRealTimeAndStopStillWorks) {
    const MuteSocket socket(GetParam().listening);
    ASSERT_EQ(socket.failure(), "");
    const ScopedEnv address("PULSE_SERVER", socket.address());
    const ScopedEnv output("STILLPICK_AUDIO_OUTPUT", "pulse");
    TestWindow window;
    MCIDEVICEID device = 0;
    // Opening tries the server once, and gives up within a second or so.
    steady_clock::time_point begun = steady_clock::now();
    ASSERT_EQ(openDevice(toneMovie(), device), MMSYSERR_NOERROR);
    EXPECT_LT(steady_clock::now() - begun, slack * 3s);
    ASSERT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
    // Frames 0 to 24, one second, four times: the first plays try no server again so soon after
    // the open's try, the last (three seconds on) tries once more.
    for (std::size_t pass = 1; pass <= 4; ++pass) {
        begun = steady_clock::now();
        ASSERT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 24, window.handle()),
                  MMSYSERR_NOERROR);
        EXPECT_TRUE(pumpUntil([&] { return window.notifications().size() == pass; }, 60s));
        const auto took = steady_clock::now() - begun;
        EXPECT_EQ(window.notifications().back(),
                  (Notification{MCI_NOTIFY_SUCCESSFUL, LPARAM(device)}));
        EXPECT_EQ(status(device, MCI_STATUS_POSITION), 24u);
        EXPECT_GE(took, 1s - 50ms) << "pass " << pass;
        EXPECT_LT(took, 1s + slack * 3s) << "pass " << pass;
    }
    // The clock starts with the range, not before the try to connect: its pictures were shown.
    MCI_PLAYBACK_TIMING timing{};
    ASSERT_TRUE(mciGetPlaybackTiming(device, timing));
    EXPECT_LE(timing.skipped, 10u) << "of the four plays' 100 frames";
    // Stop cuts a play short, which is answered as aborted.
    ASSERT_EQ(play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 99, window.handle()),
              MMSYSERR_NOERROR);
    EXPECT_TRUE(pumpUntil([&] { return status(device, MCI_STATUS_POSITION) >= 5; }));
    EXPECT_EQ(stop(device, window.handle()), MMSYSERR_NOERROR);
    EXPECT_TRUE(pumpUntil([&] { return window.notifications().size() == 5; }));
    EXPECT_EQ(window.notifications().back(), (Notification{MCI_NOTIFY_ABORTED, LPARAM(device)}));
    EXPECT_LT(status(device, MCI_STATUS_POSITION), 99u);
    EXPECT_EQ(closeDevice(device), MMSYSERR_NOERROR);
}

const AbsentServerCase absentCases[] = {{"NoServer", false}, {"ServerThatNeverAnswers", true}};

INSTANTIATE_TEST_SUITE_P(Mci, MciSoundAbsent, ::testing::ValuesIn(absentCases),
                         testsupport::PrintedName());

} // namespace
} // namespace mcitest
