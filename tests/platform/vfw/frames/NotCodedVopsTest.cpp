// SPDX-License-Identifier: GPL-3.0-or-later
// Dropped frames as Xvid and other VfW MPEG-4 encoders write them: not an empty chunk but a tiny
// VOP marked "not coded", for which FFmpeg's decoder outputs no picture. Each is a frame that
// shows the picture before it, unlike the not-coded placeholders of packed B-frames. Movies are
// built here from FFmpeg's movie without B-frames, and compared with FFmpeg's decoding of it.
#include "platform/vfw/decode/KeyFrameProbe.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/Mpeg4Fixtures.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace vfw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using decode::Bitstream;
using decode::KeyFrameProbe;
using vfwtest::Riff;

// A video object layer header with the optional parts encoders choose between.
struct VolCase {
    const char* name;
    unsigned resolution; // vop_time_increment_resolution
    bool layerIdentifier;
    bool extendedAspect;
    bool controlParameters;
    bool vbv;
    int incrementBits; // what the resolution makes vop_time_increment
};

void PrintTo(const VolCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes volHeader(const VolCase& c) {
    BitWriter w;
    w.put(0, 1); // random_accessible_vol
    w.put(1, 8); // video_object_type_indication: simple
    w.put(c.layerIdentifier ? 1 : 0, 1);
    if (c.layerIdentifier)
        w.put(0b0010'001, 7); // verid 2, priority 1
    w.put(c.extendedAspect ? 15 : 1, 4);
    if (c.extendedAspect)
        w.put(0x0A0B, 16); // par_width, par_height
    w.put(c.controlParameters ? 1 : 0, 1);
    if (c.controlParameters) {
        w.put(0b011, 3); // chroma_format 4:2:0, low_delay
        w.put(c.vbv ? 1 : 0, 1);
        if (c.vbv) {
            // Halves of the bit rate, the buffer size and its occupancy, most with a marker.
            const auto half = [&](int bits) {
                w.put(0x5555u & ((1u << bits) - 1), bits);
                w.put(1, 1);
            };
            half(15);
            half(15);
            half(15);
            w.put(0b101, 3);
            half(11);
            half(15);
        }
    }
    w.put(0, 2); // video_object_layer_shape: rectangular
    w.put(1, 1);
    w.put(c.resolution, 16);
    w.put(1, 1);
    w.put(0, 1);     // fixed_vop_rate
    w.put(1, 1);     // marker
    w.put(160, 13);  // video_object_layer_width
    w.put(1, 1);     // marker
    w.put(120, 13);  // video_object_layer_height
    w.put(0b101, 3); // marker, interlaced, obmc_disable
    w.put(0, 5);     // sprite_enable, not_8_bit, quant_type, quarter_sample (verid 2), ...
    w.put(0b110, 3); // complexity_estimation_disable, resync_marker_disable, data_partitioned
    Bytes vol = {0, 0, 1, 0x20};
    const Bytes body = w.stuffed();
    vol.insert(vol.end(), body.begin(), body.end());
    return vol;
}

Bytes userData(const std::string& text) {
    Bytes user(4 + text.size());
    user[2] = 1;
    user[3] = 0xB2;
    std::copy(text.begin(), text.end(), user.begin() + 4);
    return user;
}

// The chunks before a chunk, nearest first, as KeyFrameProbe::isDroppedFrame asks for them.
KeyFrameProbe::ChunkSource before(std::vector<Bytes> nearestFirst) {
    return [chunks = std::move(nearestFirst)](int i) -> std::optional<Bytes> {
        if (i < 1 || i > static_cast<int>(chunks.size()))
            return std::nullopt;
        return chunks[static_cast<std::size_t>(i - 1)];
    };
}

// A coded VOP of `type` (0 I, 1 P, 2 B).
Bytes codedVop(unsigned type, int incrementBits) {
    Bytes vop = vopHeader({0, 0}, incrementBits, true);
    vop[4] = static_cast<std::uint8_t>((vop[4] & 0x3F) | type << 6);
    return vop;
}

class VopHeaders : public testing::TestWithParam<VolCase> {};

// The width of vop_time_increment comes from the VOL header, however it is laid out; with it the
// VOP header is read to vop_coded, past any number of whole seconds.
TEST_P(VopHeaders, NotCodedVopsAreDroppedFrames) {
    const VolCase c = GetParam();
    const Bytes vol = volHeader(c);
    ASSERT_EQ(timeIncrementBits(vol), c.incrementBits) << "the test's own reading of the header";
    const KeyFrameProbe probe(Bitstream::Mpeg4Part2, vol);
    const int bits = c.incrementBits;
    const unsigned last = c.resolution - 1;
    const auto dropped = [&](const Bytes& chunk) {
        return probe.isDroppedFrame(chunk, before({codedVop(1, bits)}));
    };

    EXPECT_EQ(dropped(notCodedVop({0, last}, bits)), true);
    EXPECT_EQ(dropped(notCodedVop({3, 0}, bits)), true);
    EXPECT_EQ(dropped(Riff::cat({userData("XviD0064"), notCodedVop({1, last}, bits)})), true);
    EXPECT_EQ(dropped(vopHeader({0, last}, bits, true)), false);
    EXPECT_EQ(dropped(vopHeader({1, 0}, bits, true)), false);
    // A coded VOP after a not-coded one: the chunk shows a picture.
    EXPECT_EQ(dropped(Riff::cat({notCodedVop({0, 0}, bits), vopHeader({0, 0}, bits, true)})),
              false);
    // Marker bits that do not fit, a header cut short: the bitstream does not say.
    EXPECT_EQ(dropped(vopHeader({0, 0}, bits, false, false)), std::nullopt);
    EXPECT_EQ(dropped(Bytes{0, 0, 1, vopStartCode}), std::nullopt);
    // Headers alone show no frame of the movie, but stand for none either.
    EXPECT_EQ(dropped(vol), false);
}

INSTANTIATE_TEST_SUITE_P(
    Vol, VopHeaders,
    testing::Values(VolCase{"Lavc15fps", 15, false, false, true, false, 4},
                    VolCase{"Xvid25fps", 25, true, false, true, false, 5},
                    VolCase{"NtscWithVbv", 30000, true, true, true, true, 15},
                    VolCase{"DivX24fpsNoControl", 24, false, true, false, false, 5},
                    VolCase{"SixteenBits", 65535, false, false, false, false, 16},
                    VolCase{"PowerOfTwo", 16, true, false, false, false, 4},
                    VolCase{"OneTick", 1, false, false, true, true, 1}),
    testsupport::PrintedName());

// Without a VOL header in the extra data nothing is known until the stream's first key frame
// brings one; what an earlier header said stays.
TEST(NotCodedVops, TheVolHeaderMayComeInBand) {
    const Bytes vol = volHeader({"Xvid25fps", 25, true, false, true, false, 5});
    const Bytes dropped = notCodedVop({0, 7}, 5);
    KeyFrameProbe probe(Bitstream::Mpeg4Part2, {});
    EXPECT_EQ(probe.isDroppedFrame(dropped, before({})), std::nullopt);
    probe.readStreamHeaders(Riff::cat({vol, codedVop(0, 5)}));
    EXPECT_EQ(probe.isDroppedFrame(dropped, before({})), true);
    probe.readStreamHeaders(volHeader({"SixteenBits", 65535, false, false, false, false, 16}));
    EXPECT_EQ(probe.isDroppedFrame(dropped, before({})), true);
    // Other bitstreams do not say.
    EXPECT_EQ(KeyFrameProbe(Bitstream::H264, {}).isDroppedFrame(dropped, before({})), std::nullopt);
}

// In a packed B-frame stream a not-coded VOP follows each packed chunk, past the B-VOP chunks
// that come with it, where the reference is shown: the unpacking filter's, not a dropped frame.
// Whether the stream says it is packed does not matter: its chunks do.
TEST(NotCodedVops, PlaceholdersOfPackedBframesAreNoDroppedFrames) {
    const KeyFrameProbe probe(Bitstream::Mpeg4Part2,
                              volHeader({"Lavc15fps", 15, false, false, true, false, 4}));
    const Bytes n = notCodedVop({0, 3}, 4);
    const Bytes i = codedVop(0, 4), p = codedVop(1, 4), b = codedVop(2, 4);
    const Bytes packedPb = Riff::cat({p, b});
    struct Case {
        const char* what;
        std::vector<Bytes> nearestFirst;
        bool dropped;
    };
    const Case cases[] = {
        {"after a packed P and B", {packedPb, i}, false},
        {"after a packed I and B", {Riff::cat({i, b}), b}, false},
        {"after the B-VOP chunks of a packed chunk", {b, b, packedPb}, false},
        {"after a placeholder", {n, b, packedPb}, true},
        {"after a P-VOP", {p, packedPb}, true},
        {"after B-VOPs of an unpacked stream", {b, b, p, i}, true},
        {"first of the stream", {}, true},
        {"after seventeen B-VOPs",
         {b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, packedPb},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe.isDroppedFrame(n, before(c.nearestFirst)), c.dropped) << c.what;
}

// Where the stream's headers (VOS, VO, VOL and user data) are, and what they say.
struct MovieCase {
    const char* name;
    bool headersInExtraDataOnly; // else in band before each key frame's first VOP, as FFmpeg
                                 // and VfW encoders write them
    bool markedPacked;           // DivX's user data says packed, though there are no B-frames
};

void PrintTo(const MovieCase& c, std::ostream* os) {
    *os << c.name;
}

// Moves the headers before the first GOV or VOP of every chunk into `format`, once.
void moveHeadersToExtraData(std::vector<Chunk>& chunks, Bytes& format) {
    bool moved = false;
    for (Chunk& c : chunks) {
        auto body = startCodes(c.data, vopStartCode);
        const auto gov = startCodes(c.data, 0xB3);
        body.insert(body.end(), gov.begin(), gov.end());
        const auto at = static_cast<std::ptrdiff_t>(*std::min_element(body.begin(), body.end()));
        if (at > 0 && !moved) {
            format.insert(format.end(), c.data.begin(), c.data.begin() + at);
            moved = true;
        }
        c.data.erase(c.data.begin(), c.data.begin() + at);
    }
}

class DroppedFrameMovie : public testing::TestWithParam<MovieCase> {};

TEST_P(DroppedFrameMovie, EveryFrameInAnyOrderIsTheMoviesFrameItMapsTo) {
    const MovieCase c = GetParam();
    const std::string source = testsupport::mediaPath("frames_mpeg4_nobframes.avi");
    const auto movie = ChunkStream::copyOf(*openVideo(source));
    const int bits = timeIncrementBits(movie->chunks().front().data);
    ASSERT_GT(bits, 0);
    ASSERT_EQ(movie->chunks().size(), 30u);
    ASSERT_TRUE(movie->chunks()[10].key && movie->chunks()[20].key);
    ASSERT_EQ(movie->format().size(), sizeof(BITMAPINFOHEADER)) << "FFmpeg writes no extra data";
    // After the first frame, twice in a row, before and after a key frame, at the end.
    DroppedFrames fixture = withDroppedFrames(movie->chunks(), {0, 4, 4, 9, 10, 17, 29}, bits);
    Bytes format = movie->format();
    if (c.markedPacked)
        markPacked(fixture.chunks.front().data);
    if (c.headersInExtraDataOnly) {
        moveHeadersToExtraData(fixture.chunks, format);
        ASSERT_EQ(timeIncrementBits(format), bits);
        ASSERT_EQ(timeIncrementBits(fixture.chunks.front().data), 0);
    }
    for (const Chunk& chunk : fixture.chunks)
        ASSERT_GE(chunk.data.size(), 5u) << "no chunk is empty";
    vfwtest::TempDir dir;
    const std::string path = dir.path("dropped.avi");
    ASSERT_EQ(writeVideo(path, movie->info(), format, fixture.chunks), AVIERR_OK);

    // FFmpeg reads the file cleanly and shows no picture for a not-coded VOP: its pictures are
    // the movie's own.
    constexpr std::size_t frameBytes = 160 * 120 * 3;
    const auto reference = testsupport::ffmpegFrames(source, frameBytes);
    ASSERT_EQ(reference.size(), movie->chunks().size());
    EXPECT_EQ(testsupport::ffmpegReadWarnings(path), "");
    ASSERT_TRUE(testsupport::ffmpegFrames(path, frameBytes) == reference);

    expectEveryFrameInAnyOrder(openVideo(path), reference, fixture.shows, 5);
}

INSTANTIATE_TEST_SUITE_P(Movie, DroppedFrameMovie,
                         testing::Values(MovieCase{"VolInKeyFrames", false, false},
                                         MovieCase{"VolInExtraDataOnly", true, false},
                                         MovieCase{"MarkedPacked", false, true}),
                         testsupport::PrintedName());

} // namespace
} // namespace vfw::test
