// Dropped frames as Xvid and other VfW MPEG-4 encoders write them: not an empty chunk but a tiny
// VOP marked "not coded", for which FFmpeg's decoder outputs no picture. Each is a frame that
// shows the picture before it. Built here from FFmpeg's movie without B-frames, and compared with
// FFmpeg's decoding of that movie.
#include "platform/vfw/FrameReader.h"
#include "platform/vfw/decode/KeyFrameProbe.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/platform/vfw/frames/Mpeg4Bitstream.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>

namespace vfw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using decode::Bitstream;
using decode::KeyFrameProbe;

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

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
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

    EXPECT_EQ(probe.isDroppedFrame(notCodedVop({0, last}, bits)), true);
    EXPECT_EQ(probe.isDroppedFrame(notCodedVop({3, 0}, bits)), true);
    EXPECT_EQ(probe.isDroppedFrame(cat(userData("XviD0064"), notCodedVop({1, last}, bits))), true);
    EXPECT_EQ(probe.isDroppedFrame(vopHeader({0, last}, bits, true)), false);
    EXPECT_EQ(probe.isDroppedFrame(vopHeader({1, 0}, bits, true)), false);
    // A coded VOP after a not-coded one: the chunk shows a picture.
    EXPECT_EQ(probe.isDroppedFrame(cat(notCodedVop({0, 0}, bits), vopHeader({0, 0}, bits, true))),
              false);
    // Marker bits that do not fit, a header cut short: the bitstream does not say.
    EXPECT_EQ(probe.isDroppedFrame(vopHeader({0, 0}, bits, false, false)), std::nullopt);
    EXPECT_EQ(probe.isDroppedFrame(Bytes{0, 0, 1, vopStartCode}), std::nullopt);
    // Headers alone show no frame of the movie, but stand for none either.
    EXPECT_EQ(probe.isDroppedFrame(vol), false);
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

// Without a VOL header nothing is known until the stream's first key frame brings one; in a
// stream DivX's user data marks packed, a not-coded VOP is a placeholder of the unpacking and
// never a dropped frame, whether the mark comes in the extra data or in band.
TEST(NotCodedVops, WhatTheStreamHeadersDecide) {
    const VolCase c{"Xvid25fps", 25, true, false, true, false, 5};
    const Bytes vol = volHeader(c);
    const Bytes dropped = notCodedVop({0, 7}, c.incrementBits);

    KeyFrameProbe probe(Bitstream::Mpeg4Part2, {});
    EXPECT_EQ(probe.isDroppedFrame(dropped), std::nullopt);
    probe.readStreamHeaders(cat(vol, vopHeader({0, 0}, c.incrementBits, true)));
    EXPECT_EQ(probe.isDroppedFrame(dropped), true);

    for (const char* divx : {"DivX503b1393p", "DivX501Build413p"}) {
        const KeyFrameProbe marked(Bitstream::Mpeg4Part2, cat(vol, userData(divx)));
        EXPECT_EQ(marked.isDroppedFrame(dropped), false) << divx;
        KeyFrameProbe inBand(Bitstream::Mpeg4Part2, vol);
        inBand.readStreamHeaders(
            cat(cat(vol, userData(divx)), vopHeader({0, 0}, c.incrementBits, true)));
        EXPECT_EQ(inBand.isDroppedFrame(dropped), false) << divx;
    }
    for (const char* unpacked : {"DivX503b1393n", "DivX503b1393", "XviD0064", "DivXp"}) {
        const KeyFrameProbe plain(Bitstream::Mpeg4Part2, cat(vol, userData(unpacked)));
        EXPECT_EQ(plain.isDroppedFrame(dropped), true) << unpacked;
    }
    // Other bitstreams do not say.
    EXPECT_EQ(KeyFrameProbe(Bitstream::H264, {}).isDroppedFrame(dropped), std::nullopt);
}

// FFmpeg's movie with dropped frames put in after the frames `after` (a frame named twice is
// followed by two), each carrying the time of the frame before it.
struct DroppedFrames {
    std::vector<Chunk> chunks;
    std::vector<std::size_t> shows; // frame n shows the movie's frame shows[n]
};

DroppedFrames withDroppedFrames(const std::vector<Chunk>& movie,
                                const std::vector<std::size_t>& after, int incrementBits) {
    DroppedFrames out;
    for (std::size_t i = 0; i < movie.size(); ++i) {
        out.chunks.push_back(movie[i]);
        out.shows.push_back(i);
        const auto drops = std::count(after.begin(), after.end(), i);
        const VopTime time{0, vopTime(movie[i].data, incrementBits).increment};
        for (std::ptrdiff_t d = 0; d < drops; ++d) {
            out.chunks.push_back({notCodedVop(time, incrementBits), false});
            out.shows.push_back(i);
        }
    }
    return out;
}

// Where the stream's headers (VOS, VO, VOL and user data) are: in band before each key frame's
// first VOP, as FFmpeg's movie and VfW encoders have them, or only in the format's extra data.
enum class VolPlace { KeyFrames, ExtraData };

void PrintTo(VolPlace place, std::ostream* os) {
    *os << (place == VolPlace::KeyFrames ? "VolInKeyFrames" : "VolInExtraDataOnly");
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

class DroppedFrameMovie : public testing::TestWithParam<VolPlace> {};

TEST_P(DroppedFrameMovie, EveryFrameInAnyOrderIsTheMoviesFrameItMapsTo) {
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
    if (GetParam() == VolPlace::ExtraData) {
        moveHeadersToExtraData(fixture.chunks, format);
        ASSERT_EQ(timeIncrementBits(format), bits);
        ASSERT_EQ(timeIncrementBits(fixture.chunks.front().data), 0);
    }
    for (const Chunk& c : fixture.chunks)
        ASSERT_GE(c.data.size(), 5u) << "no chunk is empty";
    vfwtest::TempDir dir;
    const std::string path = dir.path("dropped.avi");
    ASSERT_NO_FATAL_FAILURE(writeVideo(path, movie->info(), format, fixture.chunks));

    // FFmpeg reads the file cleanly and shows no picture for a not-coded VOP: its pictures are
    // the movie's own.
    constexpr std::size_t frameBytes = 160 * 120 * 3;
    const auto reference = testsupport::ffmpegFrames(source, frameBytes);
    ASSERT_EQ(reference.size(), movie->chunks().size());
    EXPECT_EQ(testsupport::ffmpegReadWarnings(path), "");
    ASSERT_TRUE(testsupport::ffmpegFrames(path, frameBytes) == reference);

    const auto stream = openVideo(path);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->info().dwLength, fixture.chunks.size());
    std::vector<LONG> forwards(fixture.chunks.size());
    std::iota(forwards.begin(), forwards.end(), 0);
    std::vector<LONG> shuffled = forwards;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    std::vector<LONG> backwards(forwards.rbegin(), forwards.rend());
    for (const auto* positions : {&forwards, &shuffled, &backwards}) {
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        for (const LONG n : *positions) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib) << "frame " << n;
            ASSERT_TRUE(bgr24TopDown(dib) == reference[fixture.shows[static_cast<std::size_t>(n)]])
                << "frame " << n << " should show the movie's frame "
                << fixture.shows[static_cast<std::size_t>(n)];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Movie, DroppedFrameMovie,
                         testing::Values(VolPlace::KeyFrames, VolPlace::ExtraData),
                         testsupport::PrintedName());

} // namespace
} // namespace vfw::test
