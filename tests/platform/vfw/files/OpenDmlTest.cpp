// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDML files built byte by byte: a RIFF 'AVI ' segment and 'AVIX' segments, each with its own
// 'movi' and 'ix00' standard index, found through the stream's 'indx' super index. Frame k is 24
// bytes of the value k + 1; frame 1 is marked as not a key frame.
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

namespace vfwtest {
namespace {

constexpr std::uint32_t frameSize = openDmlFrameSize;

struct OpenDmlCase {
    const char* name;
    OpenDmlSpec layout;
    std::size_t cutFromEnd; // bytes cut off the end of the file
    LONG frames;
    bool keyFlags = true; // frame 1 keeps its flag as not a key frame (false: every frame scanned)
};

void PrintTo(const OpenDmlCase& c, std::ostream* os) {
    *os << c.name;
}

const OpenDmlCase openDmlCases[] = {
    {"twoSegments", {}, 0, 5},
    {"twoSegmentsWithoutIdx1", {{3, 2}, 2, false}, 0, 5},
    {"threeSegments", {{2, 2, 3}, 3, true}, 0, 7},
    // A writer that stopped before it listed the later segments: they are found by a scan.
    {"laterSegmentsNotIndexed", {{3, 2, 2}, 1, true}, 0, 7},
    // Cut inside the last frame of the second segment (the ix00 after it is gone too).
    {"cutInLastSegment", {{3, 2}, 1, true}, 44 + 20, 4},
    // A super index that lists no standard index: the stream is found by a scan of every segment.
    {"superIndexEmpty", {{3, 2}, 0, true}, 0, 5, false},
};

class OpenDml : public testing::TestWithParam<OpenDmlCase> {};

TEST_P(OpenDml, everyFrameOfEverySegment) {
    Bytes bytes = buildOpenDml(GetParam().layout);
    bytes.resize(bytes.size() - GetParam().cutFromEnd);
    TempDir dir;
    writeBytes(dir.path("odml.avi"), bytes);
    OpenFile file(dir.path("odml.avi"));
    ASSERT_EQ(file.result(), AVIERR_OK);
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    ASSERT_NE(v, nullptr);
    const LONG frames = GetParam().frames;
    ASSERT_EQ(AVIStreamLength(v), frames);
    // The main header counts only the first segment; the file's length covers them all.
    EXPECT_EQ(file.info().dwLength, static_cast<DWORD>(frames));
    for (LONG n = 0; n < frames; ++n)
        EXPECT_EQ(readChunk(v, n), frameBytes(static_cast<std::size_t>(n), frameSize)) << n;
    // The standard indexes carry the key-frame flags; frames found by a scan carry none.
    const bool flagged = GetParam().keyFlags;
    EXPECT_EQ(AVIStreamFindSample(v, 1, FIND_PREV | FIND_KEY), flagged ? 0 : 1);
    EXPECT_EQ(AVIStreamFindSample(v, 1, FIND_NEXT | FIND_KEY), flagged ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenDml, testing::ValuesIn(openDmlCases),
                         testsupport::PrintedName());

// Indexes that lie: a standard index entry pointing past the end of the file is skipped, a count
// of entries larger than the chunk holds is cut to what it holds, and the segment of a standard
// index that cannot be found is scanned.
TEST(OpenDml, damagedIndexesSkipOnlyWhatIsLost) {
    struct Damage {
        const char* name;
        const char* chunk; // the first 'ix00' or the 'indx'
        std::size_t at;    // from the start of that chunk
        std::uint32_t value;
        std::vector<std::size_t> frames; // the frames that are left, in order
    };
    const Damage damages[] = {
        {"entryOutsideFile", "ix00", 8 + 24 + 8 * 1, 0xFFFFFF00u, {0, 2, 3, 4}},
        {"entryLongerThanFile", "ix00", 8 + 24 + 8 * 2 + 4, 0x7FFFFFF0u, {0, 1, 3, 4}},
        {"hugeEntryCount", "ix00", 8 + 4, 0xFFFFFFFFu, {0, 1, 2, 3, 4}},
        {"standardIndexOutsideFile", "indx", 8 + 24 + 4, 0x100u, {0, 1, 2, 3, 4}},
        {"standardIndexAtData", "indx", 8 + 24, 0, {0, 1, 2, 3, 4}},
    };
    for (const Damage& d : damages) {
        Bytes bytes = buildOpenDml({});
        const Bytes value = Riff::u32(d.value);
        std::copy(value.begin(), value.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(find(bytes, d.chunk) + d.at));
        TempDir dir;
        writeBytes(dir.path("odml.avi"), bytes);
        OpenFile file(dir.path("odml.avi"));
        ASSERT_EQ(file.result(), AVIERR_OK) << d.name;
        PAVISTREAM v = file.stream(streamtypeVIDEO);
        ASSERT_NE(v, nullptr) << d.name;
        ASSERT_EQ(AVIStreamLength(v), static_cast<LONG>(d.frames.size())) << d.name;
        for (std::size_t n = 0; n < d.frames.size(); ++n)
            EXPECT_EQ(readChunk(v, static_cast<LONG>(n)), frameBytes(d.frames[n], frameSize))
                << d.name << " frame " << n;
    }
}

// Cut at every byte of an OpenDML file: it opens, and what it keeps is frames whole and in order.
TEST(OpenDml, cutAnywhereKeepsWholeFramesInOrder) {
    const Bytes whole = buildOpenDml({{3, 2}, 2, true});
    TempDir dir;
    const std::string path = dir.path("cut.avi");
    LONG lastLength = 0;
    for (std::size_t size = find(whole, "movi"); size <= whole.size(); ++size) {
        writeBytes(path, cut(whole, size));
        OpenFile file(path);
        ASSERT_EQ(file.result(), AVIERR_OK) << size;
        PAVISTREAM v = file.stream(streamtypeVIDEO);
        ASSERT_NE(v, nullptr) << size;
        const LONG length = AVIStreamLength(v);
        ASSERT_GE(length, lastLength) << "cut at " << size;
        lastLength = length;
        for (LONG n = 0; n < length; ++n)
            ASSERT_EQ(readChunk(v, n), frameBytes(static_cast<std::size_t>(n), frameSize))
                << "cut at " << size << ", frame " << n;
    }
    EXPECT_EQ(lastLength, 5);
}

} // namespace
} // namespace vfwtest
