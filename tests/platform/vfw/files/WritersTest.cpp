// Writing through AVIFile: WAVE and AVI files that read back identically through our layer and
// cleanly through FFmpeg, created or emptied by OF_CREATE, and failures that are reported.
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/Process.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace vfwtest {
namespace {

using testsupport::mediaPath;

constexpr UINT createMode = OF_WRITE | OF_CREATE;

// Copies every stream of `from` into a new file `to` the way the wave export does: the source's
// header, its format, then its samples (all at once for audio, chunk by chunk for video, with
// the key-frame flags the source's index gives).
void copyMovie(const std::string& from, const std::string& to, DWORD onlyType = 0) {
    OpenFile source(from);
    ASSERT_EQ(source.result(), AVIERR_OK);
    PAVIFILE out = nullptr;
    ASSERT_EQ(AVIFileOpen(&out, to.c_str(), createMode, nullptr), AVIERR_OK);
    std::vector<PAVISTREAM> created;
    for (LONG i = 0; PAVISTREAM s = source.stream(onlyType, i); ++i) {
        AVISTREAMINFO si = streamInfo(s);
        PAVISTREAM target = nullptr;
        ASSERT_EQ(AVIFileCreateStream(out, &target, &si), AVIERR_OK);
        created.push_back(target);
        Bytes format = readFormat(s);
        ASSERT_EQ(AVIStreamSetFormat(target, 0, format.data(), static_cast<LONG>(format.size())),
                  AVIERR_OK);
        if (si.dwSampleSize != 0) {
            Bytes all = readAllSamples(s);
            LONG samples = 0;
            LONG bytes = 0;
            ASSERT_EQ(AVIStreamWrite(target, 0, AVIStreamLength(s), all.data(),
                                     static_cast<LONG>(all.size()), AVIIF_KEYFRAME, &samples,
                                     &bytes),
                      AVIERR_OK);
            EXPECT_EQ(samples, AVIStreamLength(s));
            EXPECT_EQ(bytes, static_cast<LONG>(all.size()));
            continue;
        }
        for (LONG n = 0; n < AVIStreamLength(s); ++n) {
            Bytes chunk = readChunk(s, n);
            const DWORD flags =
                AVIStreamFindSample(s, n, FIND_PREV | FIND_KEY) == n ? AVIIF_KEYFRAME : 0;
            ASSERT_EQ(AVIStreamWrite(target, n, 1, chunk.data(), static_cast<LONG>(chunk.size()),
                                     flags, nullptr, nullptr),
                      AVIERR_OK);
        }
    }
    // The stream is released before the file, as the wave export does; the file is completed
    // by the last of the two.
    for (PAVISTREAM s : created)
        EXPECT_EQ(AVIStreamRelease(s), 0u);
    EXPECT_EQ(AVIFileRelease(out), 0u);
}

void expectSameStreams(const std::string& a, const std::string& b, DWORD onlyType = 0) {
    OpenFile fa(a);
    OpenFile fb(b);
    ASSERT_EQ(fb.result(), AVIERR_OK);
    for (LONG i = 0;; ++i) {
        PAVISTREAM sa = fa.stream(onlyType, i);
        PAVISTREAM sb = fb.stream(onlyType, i);
        ASSERT_EQ(sa != nullptr, sb != nullptr) << "stream " << i;
        if (!sa)
            break;
        const AVISTREAMINFO ia = streamInfo(sa);
        const AVISTREAMINFO ib = streamInfo(sb);
        EXPECT_EQ(ia.fccType, ib.fccType);
        EXPECT_EQ(ia.dwLength, ib.dwLength);
        EXPECT_EQ(static_cast<std::uint64_t>(ia.dwRate) * ib.dwScale,
                  static_cast<std::uint64_t>(ib.dwRate) * ia.dwScale);
        EXPECT_EQ(ia.dwSampleSize, ib.dwSampleSize);
        EXPECT_EQ(readFormat(sa), readFormat(sb));
        if (ia.dwSampleSize != 0) {
            EXPECT_TRUE(readAllSamples(sa) == readAllSamples(sb));
            continue;
        }
        for (LONG n = 0; n < static_cast<LONG>(ia.dwLength); ++n) {
            ASSERT_EQ(readChunk(sa, n), readChunk(sb, n)) << "stream " << i << " sample " << n;
            ASSERT_EQ(AVIStreamFindSample(sa, n, FIND_PREV | FIND_KEY),
                      AVIStreamFindSample(sb, n, FIND_PREV | FIND_KEY));
        }
    }
}

// What FFmpeg warns about while reading `path`, less the notice it gives for every WAVE file
// without a channel mask (its own too).
std::string warnings(const std::string& path) {
    std::istringstream lines(testsupport::ffmpegReadWarnings(path));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Guessed Channel Layout", 0) != 0)
            kept += line + "\n";
    return kept;
}

struct CopyCase {
    const char* source;
    const char* target;
    DWORD onlyType;
};

class Writers : public testing::TestWithParam<CopyCase> {};

TEST_P(Writers, copyReadsBackIdenticallyAndCleanlyThroughFfmpeg) {
    TempDir dir;
    const std::string source = mediaPath(GetParam().source);
    const std::string target = dir.path(GetParam().target);
    copyMovie(source, target, GetParam().onlyType);
    expectSameStreams(source, target, GetParam().onlyType);
    EXPECT_EQ(warnings(target), "");
}

INSTANTIATE_TEST_SUITE_P(Files, Writers,
                         testing::Values(CopyCase{"video_audio.avi", "sound.WAV", streamtypeAUDIO},
                                         CopyCase{"audio_only.avi", "sound.wav", streamtypeAUDIO},
                                         CopyCase{"video_audio.avi", "copy.avi", 0},
                                         CopyCase{"three_streams.avi", "copy.avi", 0},
                                         CopyCase{"index_mpeg4_gop12.avi", "copy.avi", 0},
                                         CopyCase{"rawvideo_bgr24.avi", "copy.avi", 0}),
                         [](const auto& info) {
                             std::string name =
                                 std::string(info.param.source) + "_to_" + info.param.target;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(Writers, waveSamplesEqualFfmpegsDecodingOfTheSource) {
    TempDir dir;
    const std::string target = dir.path("sound.wav");
    copyMovie(mediaPath("video_audio.avi"), target, streamtypeAUDIO);
    const auto decode = [](const std::string& path) {
        return testsupport::runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path,
                                        "-map", "0:a:0", "-f", "s16le", "-"})
            .output;
    };
    const std::string expected = decode(mediaPath("video_audio.avi"));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(decode(target) == expected);
}

TEST(Writers, createEmptiesAnExistingFile) {
    TempDir dir;
    for (const char* name : {"old.wav", "old.avi"}) {
        const std::string path = dir.path(name);
        writeBytes(path, Bytes(100000, 0xEE));
        PAVIFILE out = nullptr;
        ASSERT_EQ(AVIFileOpen(&out, path.c_str(), createMode, nullptr), AVIERR_OK);
        AVIFileRelease(out);
        const Bytes after = readBytes(path);
        EXPECT_LT(after.size(), 8192u) << name;
        EXPECT_EQ(std::count(after.begin(), after.end(), 0xEE), 0) << name;
    }
}

TEST(Writers, failuresAreReported) {
    AVISTREAMINFO si{};
    si.fccType = streamtypeVIDEO;
    si.dwScale = 1;
    si.dwRate = 10;
    const Bytes format = bitmapInfo(4, 2, 24);
    Bytes frame(24, 7);

    // A disk that is full: the AVI handler (no ".wav" at the end) takes the device.
    PAVIFILE full = nullptr;
    ASSERT_EQ(AVIFileOpen(&full, "/dev/full", createMode, nullptr), AVIERR_OK);
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIFileCreateStream(full, &s, &si), AVIERR_OK);
    ASSERT_EQ(AVIStreamSetFormat(s, 0, const_cast<std::uint8_t*>(format.data()), 40), AVIERR_OK);
    LONG written = -1;
    EXPECT_EQ(AVIStreamWrite(s, 0, 1, frame.data(), 24, AVIIF_KEYFRAME, &written, nullptr),
              AVIERR_FILEWRITE);
    EXPECT_EQ(written, 0);
    AVIStreamRelease(s);
    AVIFileRelease(full);

    PAVIFILE f = reinterpret_cast<PAVIFILE>(1);
    EXPECT_EQ(AVIFileOpen(&f, "/nonexistent/folder/out.wav", createMode, nullptr), AVIERR_FILEOPEN);
    EXPECT_EQ(f, nullptr);

    // Files opened for reading are not changed; files are never opened for changing in place.
    TempDir dir;
    writeBytes(dir.path("m.avi"), buildAvi({}));
    OpenFile read(dir.path("m.avi"));
    PAVISTREAM created = nullptr;
    EXPECT_EQ(AVIFileCreateStream(read.file(), &created, &si), AVIERR_READONLY);
    EXPECT_EQ(
        AVIStreamWrite(read.stream(streamtypeVIDEO), 5, 1, frame.data(), 24, 0, nullptr, nullptr),
        AVIERR_READONLY);
    EXPECT_EQ(AVIFileOpen(&f, dir.path("m.avi").c_str(), OF_WRITE, nullptr), AVIERR_UNSUPPORTED);

    // A WAVE file holds one audio stream, and its samples need a format first.
    PAVIFILE wave = nullptr;
    ASSERT_EQ(AVIFileOpen(&wave, dir.path("w.wav").c_str(), createMode, nullptr), AVIERR_OK);
    EXPECT_EQ(AVIFileCreateStream(wave, &created, &si), AVIERR_UNSUPPORTED);
    si.fccType = streamtypeAUDIO;
    si.dwSampleSize = 2;
    ASSERT_EQ(AVIFileCreateStream(wave, &created, &si), AVIERR_OK);
    EXPECT_EQ(AVIStreamWrite(created, 0, 12, frame.data(), 24, 0, nullptr, nullptr),
              AVIERR_BADFORMAT);
    AVIStreamRelease(created);
    AVIFileRelease(wave);
}

} // namespace
} // namespace vfwtest
