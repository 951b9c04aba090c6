// MPEG-4 with packed B-frames, as DivX and Xvid wrote it: each reference VOP shares a chunk with
// the first B-VOP after it, and a tiny "not coded" VOP fills the slot where the reference is
// shown. The key-frame flag of a chunk that holds an I-VOP and a B-VOP covers a picture that
// needs the GOP before. Built here from FFmpeg's unpacked movie, and compared with FFmpeg's
// decoding of that movie and of the packed one.
#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/platform/vfw/frames/Mpeg4Bitstream.h"
#include "tests/support/FfmpegReference.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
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
    // DivX's user data, before the first VOP: version 5, build 1393, 'p' for packed.
    Bytes& first = out.front().data;
    const std::string divx = "DivX503b1393p";
    Bytes user = {0, 0, 1, 0xB2};
    user.insert(user.end(), divx.begin(), divx.end());
    first.insert(first.begin() +
                     static_cast<std::ptrdiff_t>(startCodes(first, vopStartCode).front()),
                 user.begin(), user.end());
    return out;
}

TEST(PackedBframes, EveryFrameInAnyOrderIsWhatFfmpegShowsOfTheUnpackedMovie) {
    const std::string source = testsupport::mediaPath("frames_mpeg4_bframes.avi");
    const auto original = ChunkStream::copyOf(*openVideo(source));
    ASSERT_GT(timeIncrementBits(original->chunks().front().data), 0);
    const std::vector<Chunk> chunks = packed(original->chunks());
    ASSERT_EQ(chunks.size(), original->chunks().size());

    // Written as an AVI file, so that FFmpeg can say what the packed stream shows. Writers flag
    // every chunk that starts with an I-VOP.
    vfwtest::TempDir dir;
    const std::string path = dir.path("packed.avi");
    {
        std::vector<Chunk> flagged = chunks;
        for (Chunk& c : flagged) {
            const auto vops = startCodes(c.data, vopStartCode);
            c.key = !vops.empty() && c.data[vops.front() + 4] >> 6 == 0;
        }
        ASSERT_NO_FATAL_FAILURE(writeVideo(path, original->info(), original->format(), flagged));
    }
    const auto reference = testsupport::ffmpegFrames(source, 320 * 240 * 3);
    ASSERT_EQ(reference.size(), chunks.size());
    ASSERT_TRUE(testsupport::ffmpegFrames(path, 320 * 240 * 3) == reference)
        << "FFmpeg shows the packed movie as the unpacked one";

    // Forwards, in random order and backwards, each from a fresh reader.
    const auto stream = openVideo(path);
    ASSERT_TRUE(stream);
    std::vector<LONG> forwards(chunks.size());
    std::iota(forwards.begin(), forwards.end(), 0);
    std::vector<LONG> shuffled = forwards;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    std::vector<LONG> backwards(forwards.rbegin(), forwards.rend());
    for (const auto* positions : {&forwards, &shuffled, &backwards}) {
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        for (const LONG n : *positions) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib) << "frame " << n;
            ASSERT_TRUE(bgr24TopDown(dib) == reference[static_cast<std::size_t>(n)])
                << "frame " << n;
        }
    }
}

} // namespace
} // namespace vfw::test
