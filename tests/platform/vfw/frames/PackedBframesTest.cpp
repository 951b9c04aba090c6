// SPDX-License-Identifier: GPL-3.0-or-later
// MPEG-4 with packed B-frames, as DivX and Xvid wrote it: each reference VOP shares a chunk with
// the first B-VOP after it, and a tiny "not coded" VOP fills the slot where the reference is
// shown. The key-frame flag of a chunk that holds an I-VOP and a B-VOP covers a picture that
// needs the GOP before. Built here from FFmpeg's unpacked movie, and compared with FFmpeg's
// decoding of that movie and of the packed one; with dropped frames put in as not-coded VOPs too.
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/Mpeg4Fixtures.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>

namespace vfw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool isBidirectional(const Bytes& chunk) {
    const auto vops = startCodes(chunk, vopStartCode);
    return !vops.empty() && vops.front() + 4 < chunk.size() && chunk[vops.front() + 4] >> 6 == 2;
}

// The packed form of an unpacked stream in decode order (I0 P3 B1 B2 P6 B4 B5 ...):
// [I0] [P3 B1] [B2] [n] [P6 B4] [B5] [n] ..., one chunk per shown picture, with the DivX user
// data that tells decoders the stream is packed.
std::vector<Chunk> packed(const std::vector<Chunk>& unpacked) {
    const int incrementBits = timeIncrementBits(unpacked.front().data);
    std::vector<Chunk> out;
    bool referenceWaits = false; // the last reference has not taken a B-VOP yet
    bool referenceHeld = false;  // the last reference is shown later, by a not-coded VOP
    const Bytes* reference = nullptr;
    for (const Chunk& c : unpacked) {
        if (isBidirectional(c.data)) {
            if (referenceWaits) {
                out.back().data.insert(out.back().data.end(), c.data.begin(), c.data.end());
                referenceWaits = false;
                referenceHeld = true;
            } else {
                out.push_back({c.data, false});
            }
            continue;
        }
        if (referenceHeld)
            out.push_back({notCodedVop(vopTime(*reference, incrementBits), incrementBits), false});
        out.push_back(c);
        reference = &c.data;
        referenceWaits = true;
        referenceHeld = false;
    }
    if (referenceHeld)
        out.push_back({notCodedVop(vopTime(*reference, incrementBits), incrementBits), false});
    markPacked(out.front().data);
    return out;
}

struct PackedCase {
    const char* movie;
    std::size_t frameBytes; // of a bgr24 picture
};

void PrintTo(const PackedCase& c, std::ostream* os) {
    *os << c.movie;
}

class PackedMovie : public testing::TestWithParam<PackedCase> {};

TEST_P(PackedMovie, EveryFrameInAnyOrderIsWhatFfmpegShowsOfTheUnpackedMovie) {
    const PackedCase c = GetParam();
    const std::string source = testsupport::mediaPath(c.movie);
    const auto original = ChunkStream::copyOf(*openVideo(source));
    ASSERT_GT(timeIncrementBits(original->chunks().front().data), 0);
    const std::vector<Chunk> chunks = packed(original->chunks());
    ASSERT_EQ(chunks.size(), original->chunks().size());

    // Written as an AVI file, so that FFmpeg can say what the packed stream shows.
    vfwtest::TempDir dir;
    const std::string path = dir.path("packed.avi");
    {
        std::vector<Chunk> flagged = chunks;
        flagIntraChunks(flagged);
        ASSERT_EQ(writeVideo(path, original->info(), original->format(), flagged), AVIERR_OK);
    }
    const auto reference = testsupport::ffmpegFrames(source, c.frameBytes);
    ASSERT_EQ(reference.size(), chunks.size());
    ASSERT_TRUE(testsupport::ffmpegFrames(path, c.frameBytes) == reference)
        << "FFmpeg shows the packed movie as the unpacked one";

    std::vector<std::size_t> shows(chunks.size());
    std::iota(shows.begin(), shows.end(), 0);
    expectEveryFrameInAnyOrder(openVideo(path), reference, shows, 11);
}

// Open GOPs of 12; and one closed GOP longer than what a jump keeps, where the frame reader leaves
// out B-VOPs of an unpacked stream that nobody asked for, but every one of a packed stream.
INSTANTIATE_TEST_SUITE_P(Movies, PackedMovie,
                         testing::Values(PackedCase{"frames_mpeg4_bframes.avi", 320 * 240 * 3},
                                         PackedCase{"frames_mpeg4_longgop.avi", 160 * 120 * 3}),
                         testsupport::PrintedName());

// Dropped frames in a packed stream: not-coded VOPs where no reference waits to be shown, after a
// placeholder, before the first packed chunk and at the end. Each shows the picture before it,
// and FFmpeg shows no picture for it.
TEST(PackedBframes, NotCodedVopsPastThePlaceholdersAreDroppedFrames) {
    const std::string source = testsupport::mediaPath("frames_mpeg4_bframes.avi");
    const auto original = ChunkStream::copyOf(*openVideo(source));
    const int bits = timeIncrementBits(original->chunks().front().data);
    const std::vector<Chunk> chunks = packed(original->chunks());
    ASSERT_GE(startCodes(chunks[1].data, vopStartCode).size(), 2u) << "[P B] follows [I]";
    const auto placeholder =
        static_cast<std::size_t>(std::find_if(chunks.begin(), chunks.end(),
                                              [](const Chunk& c) { return c.data.size() < 20; }) -
                                 chunks.begin());
    ASSERT_LT(placeholder, chunks.size());
    DroppedFrames fixture =
        withDroppedFrames(chunks, {0, placeholder, placeholder, chunks.size() - 1}, bits);
    flagIntraChunks(fixture.chunks);

    vfwtest::TempDir dir;
    const std::string path = dir.path("dropped.avi");
    ASSERT_EQ(writeVideo(path, original->info(), original->format(), fixture.chunks), AVIERR_OK);
    const auto reference = testsupport::ffmpegFrames(source, 320 * 240 * 3);
    ASSERT_EQ(reference.size(), chunks.size());
    ASSERT_TRUE(testsupport::ffmpegFrames(path, 320 * 240 * 3) == reference)
        << "FFmpeg shows the packed movie with dropped frames as the unpacked movie";

    expectEveryFrameInAnyOrder(openVideo(path), reference, fixture.shows, 13);
}

} // namespace
} // namespace vfw::test
