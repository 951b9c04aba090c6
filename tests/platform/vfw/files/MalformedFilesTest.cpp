// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile files built byte by byte: opening fails with an AVIFile error, or the
// damaged part is skipped and every frame whose data is complete stays readable.
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/support/TestNames.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace vfwtest {
namespace {

void put32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    const Bytes b = Riff::u32(v);
    std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Where frame k's data starts in a file that buildAvi made with equal frame sizes.
std::size_t frameData(const Bytes& bytes, std::size_t k, std::uint32_t size = 24) {
    return find(bytes, "movi") + 4 + k * (8 + size + (size & 1)) + 8;
}

// A movie without an index whose frame `k` has `value` at byte `at` of its chunk header (0: the
// id, 4: the size).
Bytes damagedHeader(std::size_t k, std::size_t at, std::uint32_t value) {
    AviLayout s;
    s.idx1 = false;
    Bytes b = buildAvi(s);
    put32(b, frameData(b, k) - 8 + at, value);
    return b;
}

Bytes strl(std::uint32_t length) {
    return Riff::list(
        "strl", {streamHeader("vids", 1, 10, length), Riff::chunk("strf", bitmapInfo(4, 2, 24))});
}

struct BadFile {
    const char* name;
    std::function<Bytes()> make;
    HRESULT open; // what AVIFileOpen returns
    LONG frames;  // the video stream's length when it opens, -1 when it has none
    const char* fileName = "bad.avi";
    const char* keys = nullptr; // when set, 'K' or '_' for each frame: a key frame or not
};

void PrintTo(const BadFile& f, std::ostream* os) {
    *os << f.name;
}

const BadFile badFiles[] = {
    {"empty", [] { return Bytes{}; }, AVIERR_BADFORMAT, -1},
    {"text",
     [] {
         const std::string t = "This is not a movie.\n";
         return Bytes(t.begin(), t.end());
     },
     AVIERR_BADFORMAT, -1},
    {"riffOnly",
     [] {
         return Bytes{'R', 'I', 'F', 'F'};
     },
     AVIERR_BADFORMAT, -1},
    {"waveNamedAvi",
     [] {
         return Riff::list(
             "WAVE",
             {Riff::chunk("fmt ", pcmFormat(1, 8000, 8)), Riff::chunk("data", Bytes(100, 128))},
             "RIFF");
     },
     AVIERR_BADFORMAT, -1},
    {"noHeaderList", [] { return Riff::list("AVI ", {Riff::list("movi", {})}, "RIFF"); },
     AVIERR_BADFORMAT, -1},
    {"cutInHeaders", [] { return cut(buildAvi({}), 60); }, AVIERR_OK, -1},
    {"cutInMovi",
     [] {
         const Bytes b = buildAvi({});
         return cut(b, frameData(b, 2) + 10);
     },
     AVIERR_OK, 2},
    {"cutAfterMovi",
     [] {
         const Bytes b = buildAvi({});
         return cut(b, find(b, "idx1") + 20);
     },
     AVIERR_OK, 5},
    {"idx1OffsetsFromFileStart",
     [] {
         AviLayout s;
         s.absoluteOffsets = true;
         return buildAvi(s);
     },
     AVIERR_OK, 5},
    {"idx1EntryOutsideFile",
     [] {
         Bytes b = buildAvi({});
         put32(b, find(b, "idx1") + 8 + 3 * 16 + 8, 0xFFFFFF00);
         return b;
     },
     AVIERR_OK, 4},
    {"idx1EntryTooLong",
     [] {
         Bytes b = buildAvi({});
         put32(b, find(b, "idx1") + 8 + 4 * 16 + 12, 0x7FFFFFFF);
         return b;
     },
     AVIERR_OK, 4},
    {"idx1SizeHuge",
     [] {
         Bytes b = buildAvi({});
         put32(b, find(b, "idx1") + 4, 0xFFFFFFF0);
         return b;
     },
     AVIERR_OK, 5},
    {"idx1Garbage",
     [] {
         Bytes b = buildAvi({});
         std::fill(b.begin() + static_cast<std::ptrdiff_t>(find(b, "idx1") + 8), b.end(), 0x39);
         return b;
     },
     AVIERR_OK, 5},
    // The scan searches on past the damaged header and finds frame 4.
    {"chunkSizeAbsurdNoIndex", [] { return damagedHeader(3, 4, 0xFFFFFFF0); }, AVIERR_OK, 4},
    {"chunkIdGarbageNoIndex", [] { return damagedHeader(1, 0, 0x00FF1300); }, AVIERR_OK, 4},
    // A writer that leaves out the pad byte after an odd-sized chunk.
    {"padByteMissingNoIndex",
     [] {
         AviLayout s;
         s.sizes = {24, 7, 24, 24, 24};
         s.idx1 = false;
         Bytes b = buildAvi(s);
         const std::size_t pad = find(b, "movi") + 4 + (8 + 24) + 8 + 7;
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(pad));
         put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
         put32(b, find(b, "movi") - 4, static_cast<std::uint32_t>(b.size() - find(b, "movi")));
         return b;
     },
     AVIERR_OK, 5},
    // An 'idx1' cut after its fourth entry: the scan finds the fifth frame and keeps the flags the
    // index still gives for the first four.
    {"idx1CutShortKeepsItsKeyFlags",
     [] {
         AviLayout s;
         s.keys = {true, false, false, true, false};
         const Bytes b = buildAvi(s);
         return cut(b, find(b, "idx1") + 8 + 4 * 16);
     },
     AVIERR_OK, 5, "bad.avi", "K__KK"},
    {"zeroLengthFrames",
     [] {
         AviLayout s;
         s.sizes = {24, 0, 0, 24};
         return buildAvi(s);
     },
     AVIERR_OK, 4},
    {"zeroLengthFramesNoIndex",
     [] {
         AviLayout s;
         s.sizes = {24, 0, 24};
         s.idx1 = false;
         return buildAvi(s);
     },
     AVIERR_OK, 3},
    {"riffSizeZero",
     [] {
         Bytes b = buildAvi({});
         put32(b, 4, 0);
         return b;
     },
     AVIERR_OK, 5},
    {"riffSizePastEnd",
     [] {
         Bytes b = buildAvi({});
         put32(b, 4, 0xFFFFFFF0);
         return b;
     },
     AVIERR_OK, 5},
    {"moviSizeZeroNoIndex",
     [] {
         AviLayout s;
         s.idx1 = false;
         Bytes b = buildAvi(s);
         put32(b, find(b, "movi") - 4, 0);
         return b;
     },
     AVIERR_OK, 5},
    {"hugeStreamCount",
     [] {
         Bytes b = buildAvi({});
         put32(b, find(b, "avih") + 8 + 24, 0xFFFFFFFF);
         return b;
     },
     AVIERR_OK, 5},
    {"hugeFrameCount",
     [] {
         Bytes b = buildAvi({});
         put32(b, find(b, "strh") + 8 + 32, 0xFFFFFFFF);
         put32(b, find(b, "avih") + 8 + 16, 0xFFFFFFFF);
         return b;
     },
     AVIERR_OK, 5},
    {"formatSizePastEnd",
     [] {
         Bytes b = buildAvi({});
         put32(b, find(b, "strf") + 4, 0xFFFFFF00);
         return b;
     },
     AVIERR_OK, -2},
    {"manyStreams",
     [] {
         AviLayout s;
         s.extraStreamLists.assign(150, strl(0));
         return buildAvi(s);
     },
     AVIERR_OK, 5},
    {"superIndexLoop",
     [] {
         // A second stream whose 'indx' claims 2^32-1 entries, all pointing at the file's start.
         const Bytes super =
             Riff::cat({Riff::u16(4), Bytes{0, 0}, Riff::u32(0xFFFFFFFF), Bytes{'0', '1', 'd', 'b'},
                        Bytes(12, 0), Riff::u64(0), Riff::u32(64), Riff::u32(1)});
         AviLayout s;
         s.idx1 = false;
         s.extraStreamLists = {Riff::list("strl", {streamHeader("vids", 1, 10, 0),
                                                   Riff::chunk("strf", bitmapInfo(4, 2, 24)),
                                                   Riff::chunk("indx", super)})};
         return buildAvi(s);
     },
     AVIERR_OK, 5},
    {"rateZero",
     [] {
         AviLayout s;
         s.rate = 0;
         return buildAvi(s);
     },
     AVIERR_OK, 5},
    {"allRatesZero",
     [] {
         AviLayout s;
         s.rate = 0;
         s.scale = 0;
         s.microSecPerFrame = 0;
         return buildAvi(s);
     },
     AVIERR_OK, 5},
    {"emptyWave", [] { return Bytes{}; }, AVIERR_BADFORMAT, -1, "empty.wav"},
    {"waveWithoutFormat",
     [] { return Riff::list("WAVE", {Riff::chunk("data", Bytes(10, 1))}, "RIFF"); },
     AVIERR_BADFORMAT, -1, "noformat.WAV"},
    {"aviNamedWave", [] { return buildAvi({}); }, AVIERR_BADFORMAT, -1, "movie.wav"},
};

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, failOrSkipTheDamage) {
    TempDir dir;
    const std::string path = dir.path(GetParam().fileName);
    writeBytes(path, GetParam().make());
    OpenFile file(path);
    ASSERT_EQ(file.result(), GetParam().open);
    if (file.result() != AVIERR_OK) {
        EXPECT_EQ(file.file(), nullptr);
        return;
    }
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    if (GetParam().frames == -1) {
        EXPECT_EQ(v, nullptr);
        return;
    }
    ASSERT_NE(v, nullptr);
    if (GetParam().frames >= 0) {
        ASSERT_EQ(AVIStreamLength(v), GetParam().frames);
    }
    // Every sample that is there reads back whole; a frame reads as the bytes it was made of.
    const AVISTREAMINFO si = streamInfo(v);
    EXPECT_NE(si.dwRate, 0u);
    EXPECT_NE(si.dwScale, 0u);
    for (LONG n = 0; n < AVIStreamLength(v); ++n) {
        LONG bytes = -1;
        LONG samples = -1;
        ASSERT_EQ(AVIStreamRead(v, n, 1, nullptr, 0, &bytes, &samples), AVIERR_OK);
        const Bytes chunk = readChunk(v, n);
        ASSERT_EQ(chunk.size(), static_cast<std::size_t>(bytes));
        for (std::uint8_t byte : chunk)
            ASSERT_NE(byte, 0);
    }
    if (const char* keys = GetParam().keys) {
        ASSERT_EQ(std::strlen(keys), static_cast<std::size_t>(AVIStreamLength(v)));
        for (LONG n = 0; n < AVIStreamLength(v); ++n)
            EXPECT_EQ(AVIStreamFindSample(v, n, FIND_PREV | FIND_KEY) == n, keys[n] == 'K')
                << "frame " << n;
    }
    LONG bytes = -1;
    EXPECT_EQ(AVIStreamRead(v, AVIStreamLength(v), 1, nullptr, 0, &bytes, nullptr),
              AVIERR_BADPARAM);
    EXPECT_EQ(bytes, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFiles, testing::ValuesIn(badFiles), testsupport::PrintedName());

TEST(BadFiles, cutShortKeepsExactlyTheCompleteFrames) {
    for (const bool idx1 : {false, true}) {
        AviLayout layout;
        layout.idx1 = idx1;
        layout.sizes = {24, 31, 24, 7, 24};
        const Bytes whole = buildAvi(layout);
        TempDir dir;
        std::size_t lastLength = 0;
        // Cut at every byte of 'movi' and 'idx1': the frames kept are those whose data ends before
        // the cut, whatever part of the index is left.
        for (std::size_t size = find(whole, "movi"); size <= whole.size(); ++size) {
            const std::string path = dir.path("cut.avi");
            writeBytes(path, cut(whole, size));
            OpenFile file(path);
            ASSERT_EQ(file.result(), AVIERR_OK) << size;
            PAVISTREAM v = file.stream(streamtypeVIDEO);
            ASSERT_NE(v, nullptr);
            const auto length = static_cast<std::size_t>(AVIStreamLength(v));
            std::size_t complete = 0;
            std::size_t end = find(whole, "movi") + 4;
            for (std::uint32_t s : layout.sizes) {
                end += 8 + s;
                if (end > size)
                    break;
                end += s & 1;
                ++complete;
            }
            ASSERT_EQ(length, complete) << "cut at " << size << (idx1 ? " with idx1" : "");
            ASSERT_GE(length, lastLength);
            lastLength = length;
            if (length > 0) {
                ASSERT_EQ(readChunk(v, static_cast<LONG>(length - 1)),
                          frameBytes(length - 1, layout.sizes[length - 1]));
            }
        }
        EXPECT_EQ(lastLength, layout.sizes.size());
    }
}

// Cut anywhere in the headers of a movie with sound: the file fails to open as not an AVI file,
// or opens with whatever the part that is there describes, and nothing reads past the end.
TEST(BadFiles, cutAnywhereInTheHeadersFailsOrOpensCleanly) {
    AviLayout layout;
    Bytes wave = pcmFormat(1, 8000, 8);
    layout.extraStreamLists = {
        Riff::list("strl", {streamHeader("auds", 1, 8000, 0, 1), Riff::chunk("strf", wave),
                            Riff::chunk("strn", Bytes{'s', 'o', 'u', 'n', 'd', 0})})};
    const Bytes whole = buildAvi(layout);
    TempDir dir;
    const std::string path = dir.path("cut.avi");
    for (std::size_t size = 0; size <= find(whole, "movi") + 4; ++size) {
        writeBytes(path, cut(whole, size));
        OpenFile file(path);
        ASSERT_TRUE(file.result() == AVIERR_OK || file.result() == AVIERR_BADFORMAT) << size;
        if (file.result() != AVIERR_OK)
            continue;
        for (LONG i = 0; PAVISTREAM s = file.stream(0, i); ++i) {
            EXPECT_EQ(AVIStreamLength(s), 0) << "cut at " << size;
            readFormat(s);
            if (PGETFRAME frames = AVIStreamGetFrameOpen(s, nullptr)) {
                EXPECT_EQ(AVIStreamGetFrame(frames, 0), nullptr) << "cut at " << size;
                AVIStreamGetFrameClose(frames);
            }
        }
    }
}

} // namespace
} // namespace vfwtest
