// SPDX-License-Identifier: GPL-3.0-or-later
// The sync benchmark's analysis on recordings made by FFmpeg from a test movie: the recorded area
// cut out, shown 60 times a second, with the sound as it is or moved, and a range looped
// once. The flashes, beeps, frames and seam must be found where FFmpeg put them.
#include "bench/avsync/PlayAnalysis.h"

#include "bench/BenchMedia.h"
#include "bench/avsync/AvMovies.h"
#include "bench/avsync/Pattern.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace avsync;

namespace {

// A capture of `movie`'s recorded area at 60 Hz with its sound as 16-bit stereo at 48 kHz, after
// the picture and sound filters given (each may be empty).
std::string record(const std::string& movie, const std::string& folder, const std::string& name,
                   const std::string& pictureFilter, const std::string& soundFilter) {
    const std::string path = folder + "/" + name;
    std::vector<std::string> argv = {STILLPICK_FFMPEG};
    const auto args = movieCaptureArgs(movie, 60, pictureFilter, soundFilter, path);
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runProcess(argv).exitCode == 0 ? path : std::string();
}

class PlayAnalysisTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        movie = bench::ensureMovie(
            STILLPICK_FFMPEG, folder().path(),
            patternMovie("pattern.avi", "", 640, 360, 25, 4, mjpeg(), {"pcm_s16le", 48000, 2}));
    }
    static testsupport::TempFolder& folder() {
        static testsupport::TempFolder f;
        return f;
    }
    static Recording read(const std::string& path) {
        std::string why;
        auto recording = readRecording(path, why);
        EXPECT_TRUE(recording) << why;
        return recording ? *recording : Recording{};
    }
    static inline std::string movie;
};

TEST_F(PlayAnalysisTest, FindsEveryFlashAndBeepAndFrameWhereTheyAre) {
    ASSERT_FALSE(movie.empty());
    struct Case {
        const char* name;
        const char* sound;
        double offsetMs;
    };
    for (const Case& c : {Case{"together.nut", "", 0}, Case{"late.nut", "adelay=100|100", 100},
                          Case{"early.nut", "atrim=start=0.06,asetpts=PTS-STARTPTS", -60}}) {
        SCOPED_TRACE(c.name);
        const std::string path = record(movie, folder().path(), c.name, "", c.sound);
        ASSERT_FALSE(path.empty());
        const Recording recording = read(path);
        const PlayFigures f = analysePlay(recording, {0, 3.9, 0, 99, 25});
        ASSERT_TRUE(f.firstPictureMs);
        EXPECT_NEAR(*f.firstPictureMs, 0, 1);
        EXPECT_EQ(f.framesShown, 98); // 0..97: the last two end with the cut
        EXPECT_EQ(f.framesMissing, 0);
        EXPECT_EQ(f.framesHeld, 0);
        EXPECT_EQ(f.flashes, 4);
        ASSERT_EQ(f.offsetsMs.size(), c.offsetMs < 0 ? 3U : 4U);
        // A flash is timed to within half a capture.
        for (const double offset : f.offsetsMs)
            EXPECT_NEAR(offset, c.offsetMs, 1000.0 / 120 + 0.5);
        ASSERT_TRUE(f.beepLevelDb);
        EXPECT_NEAR(*f.beepLevelDb, 20 * std::log10(beepAmplitude + toneAmplitude), 0.5);
        EXPECT_TRUE(f.seams.empty());
    }
}

TEST_F(PlayAnalysisTest, FindsTheSeamOfALoopedRangeAndItsSilence) {
    ASSERT_FALSE(movie.empty());
    // Frames 25..74 twice, the second pass's sound 50 ms after the first's end.
    const std::string path =
        record(movie, folder().path(), "loop.nut",
               "trim=start_frame=25:end_frame=75,setpts=PTS-STARTPTS,loop=loop=1:size=50",
               "atrim=1:3,asetpts=PTS-STARTPTS,aloop=loop=1:size=96000,"
               "aeval=exprs='val(0)*gt(abs(t-2.025)\\,0.025)':c=same");
    ASSERT_FALSE(path.empty());
    const PlayFigures f = analysePlay(read(path), {0, 3.9, 25, 74, 25});
    ASSERT_EQ(f.seams.size(), 1U);
    EXPECT_EQ(f.seams[0].lastFrame, 74);
    EXPECT_EQ(f.seams[0].firstFrame, 25);
    EXPECT_NEAR(f.seams[0].at, 2.0, 0.02);
    EXPECT_LT(std::abs(f.seams[0].heldMs), 17);
    EXPECT_NEAR(f.seams[0].silenceMs, 50, 2);
    EXPECT_EQ(f.framesMissing, 0);
}

} // namespace
