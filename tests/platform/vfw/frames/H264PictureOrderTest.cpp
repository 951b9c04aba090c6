// SPDX-License-Identifier: GPL-3.0-or-later
// H.264 pictures that no other picture refers to (x264's B-pyramid leaves half of them so) are not
// decoded when a jump neither shows nor keeps them; every frame still shows what FFmpeg decodes,
// after a jump with a fresh reader and on every step from there, in start-code streams and in
// length-prefixed ones under an avcC record.
#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {

constexpr std::size_t frameBytes = 160 * 120 * 3;

using Bytes = std::vector<std::uint8_t>;

// The NAL units of a chunk with start codes, without them and the zeros before them.
std::vector<Bytes> nalUnits(const Bytes& chunk) {
    std::vector<Bytes> units;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        if (i + 3 <= chunk.size() && chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1) {
            units.emplace_back();
            i += 2;
        } else if (!units.empty()) {
            units.back().push_back(chunk[i]);
        }
    }
    for (Bytes& unit : units) {
        while (!unit.empty() && unit.back() == 0)
            unit.pop_back();
    }
    return units;
}

void putLength(Bytes& out, std::size_t length, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
}

// `movie`'s stream as MP4 writers store H.264: NAL units after a four-byte length, the parameter
// sets only in an avcC record after the format's header.
std::shared_ptr<ChunkStream> lengthPrefixed(const std::string& movie) {
    const auto original = ChunkStream::copyOf(*openVideo(testsupport::mediaPath(movie)));
    Bytes sps, pps;
    std::vector<Chunk> chunks;
    for (const Chunk& chunk : original->chunks()) {
        Chunk out{{}, chunk.key};
        for (const Bytes& unit : nalUnits(chunk.data)) {
            const int type = unit.at(0) & 0x1F;
            if (type == 7 || type == 8) {
                (type == 7 ? sps : pps) = unit;
                continue;
            }
            putLength(out.data, unit.size(), 4);
            out.data.insert(out.data.end(), unit.begin(), unit.end());
        }
        chunks.push_back(std::move(out));
    }
    Bytes format(original->format().begin(), original->format().begin() + sizeof(BITMAPINFOHEADER));
    const Bytes avcc{1, sps.at(1), sps.at(2), sps.at(3), 0xFF, 0xE1};
    format.insert(format.end(), avcc.begin(), avcc.end());
    putLength(format, sps.size(), 2);
    format.insert(format.end(), sps.begin(), sps.end());
    format.push_back(1);
    putLength(format, pps.size(), 2);
    format.insert(format.end(), pps.begin(), pps.end());
    return std::make_shared<ChunkStream>(std::move(format), std::move(chunks));
}

struct OrderCase {
    const char* movie;
    bool lengthPrefixed = false;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.movie << (c.lengthPrefixed ? "_avcc" : "");
}

std::shared_ptr<IAVIStream> streamOf(const OrderCase& c) {
    if (c.lengthPrefixed)
        return lengthPrefixed(c.movie);
    return openVideo(testsupport::mediaPath(c.movie));
}

class H264PictureOrder : public testing::TestWithParam<OrderCase> {};

// Frames of 120 in closed GOPs of 40 (IDR pictures at 0, 40 and 80): deep into a GOP, onto
// pictures nothing refers to in the B-pyramid movie (5, 22, 38, 41, 59, 100, 119), the last of a
// GOP, the IDR picture and the one after it, the last frame.
constexpr LONG jumps[] = {5, 22, 37, 38, 39, 40, 41, 59, 79, 100, 119};

TEST_P(H264PictureOrder, JumpsThenStepsShowFfmpegsPictures) {
    const std::string path = testsupport::mediaPath(GetParam().movie);
    const auto stream = streamOf(GetParam());
    ASSERT_TRUE(stream);
    const auto reference = testsupport::ffmpegFrames(path, frameBytes);
    const auto length = static_cast<LONG>(reference.size());
    ASSERT_EQ(length, 120);
    ASSERT_EQ(static_cast<LONG>(stream->info().dwLength), length);
    const auto expectFrame = [&](FrameReader& reader, LONG n, const char* how) {
        const void* dib = reader.getFrame(n);
        ASSERT_TRUE(dib) << how << " frame " << n;
        ASSERT_TRUE(bgr24TopDown(dib) == reference[static_cast<std::size_t>(n)])
            << how << " frame " << n;
    };
    for (const LONG n : jumps) {
        SCOPED_TRACE("jump to " + std::to_string(n));
        // Back through the pictures the jump kept and past them, where a new run decodes what
        // the jump left out.
        auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        ASSERT_NO_FATAL_FAILURE(expectFrame(*reader, n, "jump to"));
        for (LONG back = n - 1; back >= std::max<LONG>(0, n - 20); --back)
            ASSERT_NO_FATAL_FAILURE(expectFrame(*reader, back, "step back to"));
        reader = FrameReader::open(stream, nullptr);
        ASSERT_NO_FATAL_FAILURE(expectFrame(*reader, n, "jump to"));
        for (LONG next = n + 1; next <= std::min<LONG>(length - 1, n + 4); ++next)
            ASSERT_NO_FATAL_FAILURE(expectFrame(*reader, next, "step forward to"));
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, H264PictureOrder,
                         testing::Values(OrderCase{"frames_h264_pyramid.avi"},
                                         OrderCase{"frames_h264_pyramid.avi", true},
                                         OrderCase{"frames_h264_opengop.avi"},
                                         OrderCase{"frames_h264_nobframes.avi"}),
                         testsupport::PrintedName());

// What a jump to frame 38 decodes: frames 0 to 38 keep their pictures from 23 on (the 16 nearest
// below the frame), so that the B-pyramid's pictures that nothing refers to and that are shown
// before 23 (1, 4, 5, 8, 9, 12, 13, 16, 18, 20 and 22) are left out; the decoder may give one or
// two pictures after 38 with it. Without B-frames every picture is a reference.
TEST(H264PictureOrder, AJumpLeavesOutThePicturesNothingRefersToBelowWhatItKeeps) {
    expectJumpDecodes(streamOf({"frames_h264_pyramid.avi"}), 38, 39 - 11, 39 - 11 + 2);
    expectJumpDecodes(streamOf({"frames_h264_pyramid.avi", true}), 38, 39 - 11, 39 - 11 + 2);
    expectJumpDecodes(streamOf({"frames_h264_nobframes.avi"}), 38, 39, 39 + 16);
}

} // namespace
} // namespace vfw::test
