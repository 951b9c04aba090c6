// SPDX-License-Identifier: GPL-3.0-or-later
// Writing through AVIFile: WAVE and AVI files that read back identically through our layer and
// cleanly through FFmpeg, created or emptied by OF_CREATE, and failures that are reported.
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/Process.h"
#include "tests/support/ResourceLimit.h"
#include "tests/support/TestNames.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vfwtest {
namespace {

using testsupport::mediaPath;

// OF_WRITE alone is answered with AVIERR_UNSUPPORTED (failuresAreReported checks this), so a file
// to be written is opened with both flags.
constexpr UINT createMode = OF_WRITE | OF_CREATE;

// Copies every stream of `from` into a new file `to` the way the wave export does: the source's
// header, its format, then its samples (all at once for audio, chunk by chunk for video, with
// the key-frame flags the source's index gives).
void copyMovie(const std::string& from, const std::string& to, DWORD onlyType = 0) {
    // A failed ASSERT leaves this function only. The calling test carries on with whatever `to`
    // holds by then, and its own checks have to notice.
    OpenFile source(from);
    ASSERT_EQ(source.result(), AVIERR_OK);
    PAVIFILE out = nullptr;
    ASSERT_EQ(AVIFileOpen(&out, to.c_str(), createMode, nullptr), AVIERR_OK);
    std::vector<PAVISTREAM> created;
    // The walk ends at the first null handle, so the number of streams is not asked for. With
    // `onlyType` set, streams of other types are passed over and do not reach the new file.
    for (LONG i = 0; PAVISTREAM s = source.stream(onlyType, i); ++i) {
        AVISTREAMINFO si = streamInfo(s);
        PAVISTREAM target = nullptr;
        ASSERT_EQ(AVIFileCreateStream(out, &target, &si), AVIERR_OK);
        created.push_back(target);
        Bytes format = readFormat(s);
        ASSERT_EQ(AVIStreamSetFormat(target, 0, format.data(), static_cast<LONG>(format.size())),
                  AVIERR_OK);
        // A non-zero sample size means that samples all have the same size, so the whole stream
        // can go out in a single call. Zero means that each sample is a chunk with a size of its
        // own, which must be written one by one to keep its boundaries.
        if (si.dwSampleSize != 0) {
            Bytes all = readAllSamples(s);
            LONG samples = 0;
            LONG bytes = 0;
            ASSERT_EQ(AVIStreamWrite(target, 0, AVIStreamLength(s), all.data(),
                                     static_cast<LONG>(all.size()), AVIIF_KEYFRAME, &samples,
                                     &bytes),
                      AVIERR_OK);
            // Both counts must cover the whole buffer; a write that took only part of it would
            // otherwise show up only later, as a difference in the samples.
            EXPECT_EQ(samples, AVIStreamLength(s));
            EXPECT_EQ(bytes, static_cast<LONG>(all.size()));
            continue;
        }
        for (LONG n = 0; n < AVIStreamLength(s); ++n) {
            Bytes chunk = readChunk(s, n);
            // The search for the key frame at or before n gives n itself only when n is one. With
            // key frames 0 and 5, sample 5 finds 5 and gets the flag, while sample 7 also finds 5
            // and gets 0.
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

// Walks both files in step and stops when both run out of streams. Comparing whether the handles
// are present makes a missing or extra stream fail at its index, instead of being left out of the
// comparison.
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
        // Cross-multiplied, so that equal rates written as different fractions match: 25/1 and
        // 50/2 both give 50. The product of two DWORDs can exceed 32 bits, hence the widening.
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
            // Asks for the preceding key frame at each position, so a flag lost or added in the
            // copy fails at the first sample it affects.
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
    // rfind with position 0 matches only at the start of a line, so a warning that merely contains
    // these words further on is kept. The result is empty when nothing but the notice was printed.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Guessed Channel Layout", 0) != 0)
            kept += line + "\n";
    return kept;
}

// `source` is looked up among the test media and `target` in a fresh temporary folder. The ending
// of `target` decides between a WAVE and an AVI file, and an `onlyType` of 0 copies all streams.
struct CopyCase {
    const char* source;
    const char* target;
    DWORD onlyType;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CopyCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.source << " to " << c.target;
}

// The parameterised tests run under the prefix "Files/", so the plain TESTs below can share the
// suite name without using this fixture.
class Writers : public testing::TestWithParam<CopyCase> {};

// Relies on copyMovie giving up its handles before it returns: the file is completed by the last
// release, and both our layer and FFmpeg read it from disk afterwards.
TEST_P(Writers, copyReadsBackIdenticallyAndCleanlyThroughFfmpeg) {
    TempDir dir;
    const std::string source = mediaPath(GetParam().source);
    const std::string target = dir.path(GetParam().target);
    copyMovie(source, target, GetParam().onlyType);
    expectSameStreams(source, target, GetParam().onlyType);
    EXPECT_EQ(warnings(target), "");
}

// Rows that go to a WAVE file ask for audio only, since such a file refuses a video stream. The
// ending is tried in both letter cases because it is what selects the handler.
INSTANTIATE_TEST_SUITE_P(Files, Writers,
                         testing::Values(CopyCase{"video_audio.avi", "sound.WAV", streamtypeAUDIO},
                                         CopyCase{"audio_only.avi", "sound.wav", streamtypeAUDIO},
                                         CopyCase{"video_audio.avi", "copy.avi", 0},
                                         CopyCase{"three_streams.avi", "copy.avi", 0},
                                         CopyCase{"frames_mpeg4_bframes.avi", "copy.avi", 0},
                                         CopyCase{"rawvideo_bgr24.avi", "copy.avi", 0}),
                         testsupport::PrintedName());

TEST(Writers, waveSamplesEqualFfmpegsDecodingOfTheSource) {
    TempDir dir;
    const std::string target = dir.path("sound.wav");
    copyMovie(mediaPath("video_audio.avi"), target, streamtypeAUDIO);
    // Decodes the first audio stream to bare 16-bit samples without any header, so an AVI and a
    // WAVE file can be compared byte for byte. With -nostdin ffmpeg leaves the standard input of
    // the test run alone.
    const auto decode = [](const std::string& path) {
        return testsupport::runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path,
                                        "-map", "0:a:0", "-f", "s16le", "-"})
            .output;
    };
    const std::string expected = decode(mediaPath("video_audio.avi"));
    // Two failed decodings would both be empty and compare equal, so an empty reference has to be
    // ruled out first.
    ASSERT_FALSE(expected.empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings of raw samples on a
    // mismatch.
    EXPECT_TRUE(decode(target) == expected);
}

#ifndef STILLPICK_SANITIZED
// Past 1 GiB the file goes on in OpenDML segments: 1060 frames of 1 MiB with interleaved sound,
// one key frame in five, read back through our layer and counted by ffprobe without a warning.
// (Left out of the sanitizer build, where writing and reading 1.1 GB takes too long.)
TEST(Writers, pastOneGibibyteTheFileGoesOnInOpenDmlSegments) {
    // A frame is 1024 * 344 * 3 = 1056768 bytes, so 1060 of them make 1120174080 bytes against the
    // 1073741824 of 1 GiB. The limit is passed near frame 1016, which leaves some forty frames for
    // the next segment. Lowering the count or the size could keep the file in one segment.
    constexpr LONG frames = 1060;
    constexpr std::int32_t width = 1024;
    constexpr std::int32_t height = 344;
    constexpr std::size_t frameSize = std::size_t{width} * height * 3;
    // A tenth of a second at 8000 samples per second, the time one picture lasts at 10 frames per
    // second. Samples are 8-bit mono, so 800 is the number of bytes as well.
    constexpr std::size_t soundPerFrame = 800;
    // The fill byte repeats every 256 frames (frames 0 and 256 both use 1), so the frame number
    // written at the front is what makes each picture unique and exposes a mixed-up index.
    const auto picture = [&](LONG n) {
        Bytes bytes(frameSize, static_cast<std::uint8_t>(n * 7 + 1));
        const Bytes number = Riff::u32(static_cast<std::uint32_t>(n));
        std::copy(number.begin(), number.end(), bytes.begin());
        return bytes;
    };
    // Each block starts 3 higher than the one before, so blocks that are swapped or repeated
    // differ from what is expected.
    const auto sound = [&](LONG n) {
        Bytes bytes(soundPerFrame);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(n * 3 + static_cast<LONG>(i));
        return bytes;
    };
    const auto isKey = [](LONG n) {
        return n % 5 == 0;
    };

    TempDir dir;
    const std::string path = dir.path("big.avi");
    PAVIFILE out = nullptr;
    ASSERT_EQ(AVIFileOpen(&out, path.c_str(), createMode, nullptr), AVIERR_OK);
    AVISTREAMINFO vi = newStreamInfo(streamtypeVIDEO, 10);
    AVISTREAMINFO ai = newStreamInfo(streamtypeAUDIO, 8000, 1);
    PAVISTREAM video = nullptr;
    PAVISTREAM audio = nullptr;
    ASSERT_EQ(AVIFileCreateStream(out, &video, &vi), AVIERR_OK);
    ASSERT_EQ(AVIFileCreateStream(out, &audio, &ai), AVIERR_OK);
    Bytes bitmap = bitmapInfo(width, height, 24);
    Bytes wave = pcmFormat(1, 8000, 8);
    ASSERT_EQ(AVIStreamSetFormat(video, 0, bitmap.data(), static_cast<LONG>(bitmap.size())),
              AVIERR_OK);
    ASSERT_EQ(AVIStreamSetFormat(audio, 0, wave.data(), static_cast<LONG>(wave.size())), AVIERR_OK);
    for (LONG n = 0; n < frames; ++n) {
        Bytes p = picture(n);
        Bytes a = sound(n);
        ASSERT_EQ(AVIStreamWrite(video, n, 1, p.data(), static_cast<LONG>(p.size()),
                                 isKey(n) ? AVIIF_KEYFRAME : 0, nullptr, nullptr),
                  AVIERR_OK)
            << "frame " << n;
        // Audio positions count samples, not frames: the block for frame 3 starts at sample 2400.
        // Writing it right after its picture interleaves the two streams and puts sound on both
        // sides of the 1 GiB mark.
        ASSERT_EQ(AVIStreamWrite(audio, n * LONG{soundPerFrame}, LONG{soundPerFrame}, a.data(),
                                 LONG{soundPerFrame}, AVIIF_KEYFRAME, nullptr, nullptr),
                  AVIERR_OK);
    }
    AVIStreamRelease(video);
    AVIStreamRelease(audio);
    EXPECT_EQ(AVIFileRelease(out), 0u);

    // The first RIFF segment stays below 1 GiB and an 'AVIX' segment follows it.
    const auto fileSize = std::filesystem::file_size(path);
    // The segment checks below mean something only if the file really grew past the limit.
    ASSERT_GT(fileSize, std::uintmax_t{1} << 30);
    std::ifstream in(path, std::ios::binary);
    std::uint8_t head[8];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // Bytes 4 to 7 hold the segment's size, lowest byte first, without the 8 bytes of id and size;
    // hence the 8 added. The top byte is widened before the shift because a value of 0x80 or more
    // would run into the sign bit of an int.
    const std::uint64_t firstEnd =
        8 + (head[4] | head[5] << 8 | head[6] << 16 | std::uint64_t{head[7]} << 24);
    EXPECT_LE(firstEnd, std::uint64_t{1} << 30);
    char next[12] = {};
    // What follows the first segment is again an id, a size and a form type, so the type is read 8
    // bytes in.
    in.seekg(static_cast<std::streamoff>(firstEnd));
    in.read(next, sizeof next);
    EXPECT_EQ(std::string(next, 4), "RIFF");
    EXPECT_EQ(std::string(next + 8, 4), "AVIX");

    OpenFile file(path);
    ASSERT_EQ(file.result(), AVIERR_OK);
    // The length has to count the frames of all segments, not just those in the first one.
    EXPECT_EQ(file.info().dwLength, static_cast<DWORD>(frames));
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    PAVISTREAM a = file.stream(streamtypeAUDIO);
    ASSERT_TRUE(v && a);
    ASSERT_EQ(AVIStreamLength(v), frames);
    ASSERT_EQ(AVIStreamLength(a), frames * LONG{soundPerFrame});
    for (LONG n = 0; n < frames; ++n) {
        // The expected picture is computed again from n, so the test does not have to hold over 1
        // GB of frames in memory.
        ASSERT_TRUE(readChunk(v, n) == picture(n)) << "frame " << n;
        ASSERT_EQ(AVIStreamFindSample(v, n, FIND_PREV | FIND_KEY), n - n % 5) << "frame " << n;
    }
    Bytes allSound;
    for (LONG n = 0; n < frames; ++n) {
        const Bytes s = sound(n);
        allSound.insert(allSound.end(), s.begin(), s.end());
    }
    EXPECT_TRUE(readAllSamples(a) == allSound);

    // The two paths reach the shell as $0 and $1, so they need no quoting of their own. exec makes
    // the exit code that of ffprobe, and 2>&1 puts its warnings into the output, where one line of
    // them breaks the comparison below.
    const auto probe = testsupport::runProcess(
        {"sh", "-c",
         "exec \"$0\" -v warning -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "
         "\"$1\" 2>&1",
         STILLPICK_FFPROBE, path});
    EXPECT_EQ(probe.exitCode, 0);
    // One packet for each write in both streams: the 800 samples written with a picture come back
    // as one audio packet.
    EXPECT_EQ(probe.output, "1060\n1060\n");
    EXPECT_EQ(warnings(path), "");
}
#endif

// Creates `path` with one stream of mono PCM at 8000 Hz of `bits` bits, its format set.
void createMonoPcm(const std::string& path, WORD bits, PAVIFILE& out, PAVISTREAM& stream) {
    ASSERT_EQ(AVIFileOpen(&out, path.c_str(), createMode, nullptr), AVIERR_OK);
    AVISTREAMINFO si = newStreamInfo(streamtypeAUDIO, 8000, bits / 8);
    ASSERT_EQ(AVIFileCreateStream(out, &stream, &si), AVIERR_OK);
    Bytes format = pcmFormat(1, 8000, bits);
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, format.data(), static_cast<LONG>(format.size())),
              AVIERR_OK);
}

// The file is completed by whichever handle goes last: here the stream, written to after the
// file's own handle and an extra reference to it are gone.
TEST(Writers, theLastReleaseCompletesTheFileWhicheverHandleItIs) {
    for (const char* name : {"late.WAV", "late.avi"}) {
        TempDir dir;
        const std::string path = dir.path(name);
        PAVIFILE out = nullptr;
        PAVISTREAM s = nullptr;
        ASSERT_NO_FATAL_FAILURE(createMonoPcm(path, 16, out, s));
        Bytes samples(8000 * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>(i * 13);
        ASSERT_EQ(AVIStreamWrite(s, 0, 4000, samples.data(), 8000, 0, nullptr, nullptr), AVIERR_OK);
        EXPECT_EQ(AVIFileAddRef(out), 2u);
        EXPECT_EQ(AVIFileRelease(out), 1u);
        EXPECT_EQ(AVIFileRelease(out), 0u);
        ASSERT_EQ(AVIStreamWrite(s, 4000, 4000, samples.data() + 8000, 8000, 0, nullptr, nullptr),
                  AVIERR_OK)
            << name;
        EXPECT_EQ(AVIStreamRelease(s), 0u);

        OpenFile file(path);
        ASSERT_EQ(file.result(), AVIERR_OK) << name;
        PAVISTREAM a = file.stream(streamtypeAUDIO);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(AVIStreamLength(a), 8000) << name;
        EXPECT_TRUE(readAllSamples(a) == samples) << name;
        // (FFmpeg guesses at the duration of any AVI file that holds sound alone, its own too.)
        if (std::string(name).ends_with(".WAV")) {
            EXPECT_EQ(warnings(path), "");
        }
    }
}

TEST(Writers, createEmptiesAnExistingFile) {
    TempDir dir;
    for (const char* name : {"old.wav", "old.avi"}) {
        const std::string path = dir.path(name);
        // The filler is far larger than an empty WAVE or AVI file, so old content left beyond the
        // new end shows in the size, and old content left inside shows as 0xEE bytes.
        writeBytes(path, Bytes(100000, 0xEE));
        PAVIFILE out = nullptr;
        ASSERT_EQ(AVIFileOpen(&out, path.c_str(), createMode, nullptr), AVIERR_OK);
        AVIFileRelease(out);
        const Bytes after = readBytes(path);
        EXPECT_LT(after.size(), 8192u) << name;
        EXPECT_EQ(std::count(after.begin(), after.end(), 0xEE), 0) << name;
    }
}

// A file whose end cannot be written when its last handle goes (here past a file-size limit: the
// WAVE file's byte of padding after an odd count, the AVI file's index) is removed, so that nothing
// cut short stays under its name.
TEST(Writers, aFileThatCannotBeCompletedIsRemoved) {
    for (const char* name : {"cut.wav", "cut.avi"}) {
        TempDir dir;
        const std::string path = dir.path(name);
        PAVIFILE out = nullptr;
        PAVISTREAM s = nullptr;
        ASSERT_NO_FATAL_FAILURE(createMonoPcm(path, 8, out, s));
        Bytes samples(4001, 0x80);
        ASSERT_EQ(AVIStreamWrite(s, 0, 4001, samples.data(), 4001, 0, nullptr, nullptr), AVIERR_OK);
        {
            const testsupport::ResourceLimit limit(RLIMIT_FSIZE, std::filesystem::file_size(path));
            AVIStreamRelease(s);
            AVIFileRelease(out);
        }
        EXPECT_FALSE(std::filesystem::exists(path)) << name;
    }
}

TEST(Writers, failuresAreReported) {
    AVISTREAMINFO si = newStreamInfo(streamtypeVIDEO, 10);
    const Bytes format = bitmapInfo(4, 2, 24);
    // Two rows of 4 pixels at 3 bytes each: 12 bytes a row, which needs no padding, and 24 in all.
    Bytes frame(24, 7);

    // A disk that is full: the AVI handler (no ".wav" at the end) takes the device.
    PAVIFILE full = nullptr;
    // On Linux this device opens normally and fails writes for lack of space, so opening, creating
    // the stream and setting the format succeed and the sample write has to report the error.
    ASSERT_EQ(AVIFileOpen(&full, "/dev/full", createMode, nullptr), AVIERR_OK);
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIFileCreateStream(full, &s, &si), AVIERR_OK);
    ASSERT_EQ(AVIStreamSetFormat(s, 0, const_cast<std::uint8_t*>(format.data()), 40), AVIERR_OK);
    // Starts at -1 so that the 0 expected below can only come from the call, which must set the
    // count even when it fails.
    LONG written = -1;
    EXPECT_EQ(AVIStreamWrite(s, 0, 1, frame.data(), 24, AVIIF_KEYFRAME, &written, nullptr),
              AVIERR_FILEWRITE);
    EXPECT_EQ(written, 0);
    AVIStreamRelease(s);
    AVIFileRelease(full);

    // Starts as a non-null value to show that a failed open clears the handle.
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
    // The file exists and can be read, so it is the missing OF_CREATE that gets this refused.
    EXPECT_EQ(AVIFileOpen(&f, dir.path("m.avi").c_str(), OF_WRITE, nullptr), AVIERR_UNSUPPORTED);

    // A WAVE file holds one audio stream, and its samples need a format first.
    PAVIFILE wave = nullptr;
    ASSERT_EQ(AVIFileOpen(&wave, dir.path("w.wav").c_str(), createMode, nullptr), AVIERR_OK);
    EXPECT_EQ(AVIFileCreateStream(wave, &created, &si), AVIERR_UNSUPPORTED);
    // The same header, turned from video into audio, is now accepted, so the refusal above was
    // about the stream's type.
    si.fccType = streamtypeAUDIO;
    si.dwSampleSize = 2;
    ASSERT_EQ(AVIFileCreateStream(wave, &created, &si), AVIERR_OK);
    // The 12 samples of 2 bytes match the 24 bytes given, which leaves the missing format as the
    // reason for the error.
    EXPECT_EQ(AVIStreamWrite(created, 0, 12, frame.data(), 24, 0, nullptr, nullptr),
              AVIERR_BADFORMAT);
    AVIStreamRelease(created);
    AVIFileRelease(wave);
}

} // namespace
} // namespace vfwtest
