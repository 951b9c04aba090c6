// SPDX-License-Identifier: GPL-3.0-or-later
// File > Extract Wave Audio on the real form: the wave file of each kind of sound a movie carries,
// compared with FFmpeg's own copy of the same stream and read back by ffprobe; the dialog, the
// menu that follows the loaded movie's sound, the writer's messages, and the failures, which leave
// an older file of the same name as it was.
//
// The track long enough to overflow 32-bit arithmetic writes 580 MB twice (ours and FFmpeg's), so
// it is left out of the default run. Run it with
//   build/tests/export/export_tests --gtest_also_run_disabled_tests --gtest_filter='*LongTrack*'
#include "export/AviWrite.h"
#include "tests/app/MovieFormFixture.h"
#include "tests/export/SilentAvi.h"
#include "tests/support/ResourceLimit.h"
#include "tests/support/TestNames.h"
#include "tests/support/WaveReference.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace vcl;

namespace movietest {
namespace {

const std::string writeFailed = "Error Saving the Wave Audio: the file could not be written (the "
                                "disk may be full).\nNo file was written.";
const std::string readFailed = "Error Saving the Wave Audio: the sound could not be read from the "
                               "AVI File.\nNo file was written.";
const std::string noMemory = "Error Saving the Wave Audio: there is not enough memory to hold the "
                             "sound.\nNo file was written.";
const std::string tooLong = "Error Saving the Wave Audio: the sound is too long for a wave file, "
                            "which holds at most 4 GB of sound.\nNo file was written.";
const std::string cannotCreate = "Error Creating TAVIWRITE: Disk FILEOPEN Error ";

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

using testsupport::ResourceLimit;

// The process's address space now, in bytes.
rlim_t addressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

class WaveExport : public MovieFormWithFolder {
protected:
    // File > Extract Wave Audio, the dialog answered with `target` (nullopt: Cancel).
    void exportTo(const std::optional<std::string>& target) {
        responder.fileAnswers.push_back(target);
        form->SaveAudioMenu->Click();
        pump();
    }

    // The save dialogs asked for so far.
    std::vector<FileDialogRequest> saveRequests() const {
        std::vector<FileDialogRequest> saves;
        for (const FileDialogRequest& request : responder.fileRequests)
            if (request.save)
                saves.push_back(request);
        return saves;
    }

    // Our wave file of `movie`'s sound beside FFmpeg's copy of it: the same format and length in
    // samples, the same bytes of sound, the same sound decoded, a RIFF size that matches the file,
    // and nothing for ffprobe to warn about.
    void expectAsFfmpegCopiesIt(const std::string& movie, const std::string& ours) {
        const std::string theirs = path("ffmpeg.wav");
        ASSERT_TRUE(testsupport::ffmpegCopyAudio(movie, theirs));
        const testsupport::WaveLayout layout = testsupport::waveLayout(ours);
        ASSERT_TRUE(layout.wave) << ours << " is not a whole RIFF WAVE file";
        EXPECT_EQ(layout.riffSize, layout.fileSize - 8);
        const testsupport::WaveLayout reference = testsupport::waveLayout(theirs);
        EXPECT_EQ(layout.format, reference.format);
        EXPECT_EQ(layout.factSamples, reference.factSamples);
        const auto data = testsupport::waveData(ours);
        const auto referenceData = testsupport::waveData(theirs);
        EXPECT_EQ(data.size(), referenceData.size());
        EXPECT_TRUE(data == referenceData) << "the sound's bytes differ from FFmpeg's";
        const auto decoded = testsupport::ffmpegDecodedSound(ours);
        EXPECT_FALSE(decoded.empty());
        EXPECT_TRUE(decoded == testsupport::ffmpegDecodedSound(theirs))
            << "the decoded sound differs from FFmpeg's";
        EXPECT_EQ(testsupport::ffprobeWarnings(ours), "");
    }
};

class WaveOfMovie : public WaveExport, public testing::WithParamInterface<const char*> {};

TEST_P(WaveOfMovie, HoldsTheStreamAsFfmpegCopiesIt) {
    const std::string movie = testsupport::mediaPath(GetParam());
    open(movie);
    ASSERT_TRUE(form->SaveAudioMenu->Enabled());
    exportTo(path("sound.wav"));
    EXPECT_TRUE(takeMessages().empty());
    expectAsFfmpegCopiesIt(movie, path("sound.wav"));
}

INSTANTIATE_TEST_SUITE_P(Movies, WaveOfMovie,
                         testing::Values(
                             // PCM, 8 and 16 bits, mono and stereo; an odd number of bytes.
                             "wave_u8_mono.avi", "wave_u8_stereo.avi", "wave_s16_mono.avi",
                             "video_audio.avi",
                             // No video.
                             "audio_only.avi",
                             // Compressed in fixed-size blocks, with a format longer than 18 bytes.
                             "wave_ima_adpcm.avi", "index_adpcm.avi",
                             // Compressed in chunks of their own size.
                             "wave_mp3.avi"),
                         testsupport::PrintedName());

TEST_F(WaveExport, TheDialogHasItsTitleAndFilterAndOffersTheLastNameAgain) {
    open(everydayMovie());
    // The extension in any case makes a wave file.
    exportTo(path("first.WAV"));
    ASSERT_EQ(saveRequests().size(), 1u);
    const FileDialogRequest first = saveRequests()[0];
    EXPECT_EQ(first.title, "Extract Wave Audio ");
    EXPECT_EQ(first.filter, "Wave File (*.WAV)|*.WAV");
    EXPECT_EQ(first.fileName, "");
    EXPECT_EQ(first.defaultExt, "");

    // An existing file of the chosen name is replaced without a question.
    std::ofstream(path("second.wav")) << "an older file, longer than the header of a wave file";
    exportTo(path("second.wav"));
    ASSERT_EQ(saveRequests().size(), 2u);
    EXPECT_EQ(saveRequests()[1].fileName, path("first.WAV"));
    EXPECT_TRUE(takeMessages().empty());
    expectAsFfmpegCopiesIt(everydayMovie(), path("first.WAV"));
    expectAsFfmpegCopiesIt(everydayMovie(), path("second.wav"));
}

TEST_F(WaveExport, CancelOrAnEmptyNameWritesNothing) {
    open(everydayMovie());
    exportTo(std::nullopt);
    exportTo("");
    EXPECT_EQ(saveRequests().size(), 2u);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(WaveExport, TheMenuItemIsEnabledExactlyWhileTheLoadedMovieHasSound) {
    EXPECT_FALSE(form->SaveAudioMenu->Enabled());
    // Nothing loaded: the command asks nothing.
    form->SaveAudioMenu->Click();
    EXPECT_TRUE(saveRequests().empty());

    const std::string notAMovie = path("notes.avi");
    std::ofstream(notAMovie) << "not a movie";
    const struct {
        std::string movie;
        bool enabled;
    } steps[] = {{testsupport::mediaPath("video_audio.avi"), true},
                 {testsupport::mediaPath("video_only.avi"), false},
                 {testsupport::mediaPath("audio_only.avi"), true},
                 // Fails, and the earlier movie is loaded again.
                 {notAMovie, true},
                 {testsupport::mediaPath("video_only.avi"), false},
                 {testsupport::mediaPath("audio_only.avi"), true}};
    for (const auto& step : steps) {
        open(step.movie);
        EXPECT_EQ(form->SaveAudioMenu->Enabled(), step.enabled) << step.movie;
    }
    takeMessages();

    // A failure with nothing to reload leaves nothing loaded, and the command disabled.
    std::filesystem::copy_file(testsupport::mediaPath("audio_only.avi"), path("gone.avi"));
    open(path("gone.avi"));
    ASSERT_TRUE(form->SaveAudioMenu->Enabled());
    std::filesystem::remove(path("gone.avi"));
    open(notAMovie);
    EXPECT_FALSE(form->SaveAudioMenu->Enabled());
}

TEST_F(WaveExport, ATargetThatCannotBeCreatedShowsTheOpenMessageAlone) {
    open(everydayMovie());
    exportTo(path("no such folder/sound.wav"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{cannotCreate});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A failure after the target was opened: what is in place while the export runs, and the message.
struct FailureCase {
    const char* name;
    std::string message;
    // Prepares the movie to open and the target to write, in the test's folder; a target that it
    // leaves absent is made as an older file of that name.
    std::function<void(const std::string& folder, std::string& movie, std::string& target)> prepare;
    // Breaks something once the movie is open; what it returns lives while the export runs.
    std::function<std::unique_ptr<ResourceLimit>(const std::string& movie)> during;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class WaveFailure : public WaveExport, public testing::WithParamInterface<FailureCase> {};

// What stands at `path`: where a symbolic link points, or a file's bytes.
std::string standing(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error))
        return "a link to " + std::filesystem::read_symlink(path, error).string();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(WaveFailure, IsToldAndLeavesTheOlderFileAsItWas) {
    const FailureCase& c = GetParam();
    std::string movie = everydayMovie();
    std::string target = path("sound.wav");
    c.prepare(dir.path() + "/", movie, target);
    if (!exists(target))
        std::ofstream(target) << "an older file of the same name";
    const std::string before = standing(target);
    const std::vector<std::string> namesBefore = filesInDir();
    open(movie);
    ASSERT_TRUE(takeMessages().empty());
    {
        const auto broken = c.during(movie);
        exportTo(target);
    }
    EXPECT_EQ(takeMessages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(standing(target) == before) << target << " was changed";
    EXPECT_EQ(filesInDir(), namesBefore) << "a file was left behind";
}

const auto keep = [](const std::string&, std::string&, std::string&) {
};
const auto nothing = [](const std::string&) {
    return std::unique_ptr<ResourceLimit>();
};

INSTANTIATE_TEST_SUITE_P(
    Failures, WaveFailure,
    testing::Values(
        // The disk is full from the first byte on.
        FailureCase{"a full disk", writeFailed,
                    [](const std::string& folder, std::string&, std::string& target) {
                        target = folder + "full.wav";
                        std::filesystem::create_symlink("/dev/full", target);
                    },
                    nothing},
        // Writing stops part of the way into the sound: the file would be cut short.
        FailureCase{"a file size limit reached part way", writeFailed, keep,
                    [](const std::string&) {
                        return std::make_unique<ResourceLimit>(RLIMIT_FSIZE, 64 * 1024);
                    }},
        // The 44 bytes of header and the 11025 bytes of sound are written, and the byte of
        // padding that an odd count needs is not: the file cannot be completed.
        FailureCase{"a file size limit reached at the end", writeFailed,
                    [](const std::string&, std::string& movie, std::string&) {
                        movie = testsupport::mediaPath("wave_u8_mono.avi");
                    },
                    [](const std::string&) {
                        return std::make_unique<ResourceLimit>(RLIMIT_FSIZE, 44 + 11025);
                    }},
        // The movie is cut short on disk after it was opened.
        FailureCase{"a movie cut short after opening", readFailed,
                    [](const std::string& folder, std::string& movie, std::string&) {
                        const std::string copy = folder + "movie.avi";
                        std::filesystem::copy_file(movie, copy);
                        movie = copy;
                    },
                    [](const std::string& movie) {
                        std::filesystem::resize_file(movie, 60 * 1024);
                        return std::unique_ptr<ResourceLimit>();
                    }},
        // 20 minutes of sound take 211 MB; the process may grow by 64 MiB.
        FailureCase{"too little memory for the sound", noMemory,
                    [](const std::string& folder, std::string& movie, std::string&) {
                        movie = folder + "silence.avi";
                        ASSERT_TRUE(writeSilentAvi(movie, 20 * 60 * silentRate));
                    },
                    [](const std::string&) {
                        return std::make_unique<ResourceLimit>(RLIMIT_AS,
                                                               addressSpace() + (64 << 20));
                    }}),
    testsupport::PrintedName());

TEST(AviWrite, CreateShowsTheMessageOfItsResult) {
    const std::string unknown =
        "Error Saving BAD Win31-Win95 CODE.\nERROR STILL UNKNOWN!!! \nBTW, this program will work "
        "fine in Win 95!!!\nI'm still trying to fix this problem in Win 3.1.";
    const struct {
        HRESULT result;
        std::string message;
    } rows[] = {{static_cast<HRESULT>(0x80044066), "Error Creating TAVIWRITE: BADFORMAT"},
                {static_cast<HRESULT>(0x80044067), "Error Creating TAVIWRITE: Memory Error"},
                {static_cast<HRESULT>(0x8004406D), "Error Creating TAVIWRITE: File Read Error"},
                {static_cast<HRESULT>(0x8004406F), cannotCreate},
                {AVIERR_UNSUPPORTED, unknown},
                {AVIERR_FILEWRITE, unknown},
                {static_cast<HRESULT>(0x00044066), unknown},
                {-1, unknown}};
    for (const auto& row : rows)
        EXPECT_EQ(aviwrite::createErrorMessage(row.result), row.message)
            << std::hex << static_cast<DWORD>(row.result);
}

TEST(AviWrite, ByteCountRoundsHalfToEvenAndDoesNotWrap) {
    const struct {
        WORD channels;
        DWORD length;
        WORD bits;
        std::uint64_t bytes;
    } rows[] = {{1, 22050, 8, 22050},
                {2, 44100, 16, 176400},
                {1, 1, 12, 2}, // 1.5
                {1, 1, 20, 2}, // 2.5
                {1, 3, 12, 4}, // 4.5
                {1, 1, 28, 4}, // 3.5
                {1, 0, 16, 0},
                // 55 minutes of 16-bit stereo at 44.1 kHz: the product of bits wraps in 32 bits.
                {2, 145530000, 16, 582120000},
                {65535, 0xFFFFFFFF, 65535, 0x1FFFC00000004000}};
    for (const auto& row : rows)
        EXPECT_EQ(aviwrite::pcmByteCount(row.channels, row.length, row.bits), row.bytes)
            << row.channels << " x " << row.length << " x " << row.bits;
}

// 6.8 hours of 16-bit stereo at 44.1 kHz, in a sparse file of 4.3 GB.
TEST_F(WaveExport, ASoundTooLongForAWaveFileIsRefusedBeforeTheFileIsTouched) {
    const std::string movie = path("silence.avi");
    ASSERT_TRUE(writeSilentAvi(movie, 1073741000));
    open(movie);
    ASSERT_TRUE(takeMessages().empty());
    const std::string older = "an older file of the same name";
    std::ofstream(path("sound.wav")) << older;
    exportTo(path("sound.wav"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{tooLong});
    std::ifstream kept(path("sound.wav"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), older);
}

TEST_F(WaveExport, CloseAfterAFailedOpenReleasesNothing) {
    TAVIWRITE writer(path("no such folder/sound.wav"));
    EXPECT_FALSE(writer.Opened);
    writer.Close();
    writer.Close();
    EXPECT_EQ(writer.OutFile, nullptr);
    EXPECT_EQ(writer.OutStream, nullptr);
    EXPECT_EQ(writer.OutFileName, path("no such folder/sound.wav"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{cannotCreate});
}

TEST_F(WaveExport, DISABLED_LongTrackPastThirtyTwoBitsIsWrittenWhole) {
    const std::string movie = path("silence.avi");
    ASSERT_TRUE(writeSilentAvi(movie, 55 * 60 * silentRate));
    open(movie);
    exportTo(path("sound.wav"));
    EXPECT_TRUE(takeMessages().empty());
    const testsupport::WaveLayout layout = testsupport::waveLayout(path("sound.wav"));
    EXPECT_TRUE(layout.wave);
    EXPECT_EQ(layout.dataSize, 55u * 60 * silentRate * silentBlock);
    EXPECT_EQ(layout.riffSize, layout.fileSize - 8);
    ASSERT_TRUE(testsupport::ffmpegCopyAudio(movie, path("ffmpeg.wav")));
    EXPECT_TRUE(testsupport::sameWaveData(path("sound.wav"), path("ffmpeg.wav")));
    EXPECT_EQ(testsupport::ffprobeWarnings(path("sound.wav")), "");
}

} // namespace
} // namespace movietest
