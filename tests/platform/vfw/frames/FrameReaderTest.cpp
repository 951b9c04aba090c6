// SPDX-License-Identifier: GPL-3.0-or-later
// The frame reader's own behaviour: RLE against FFmpeg's decoder, dropped frames, palette changes,
// row order, the cache's cost, lying key-frame flags, requested formats, the decoder a closed
// reader leaves and bad input.
#include "platform/vfw/FrameReader.h"

#include "platform/vfw/decode/UsableCpus.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/platform/vfw/frames/OnCpus.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <stop_token>
#include <thread>

namespace vfw::test {
namespace {

std::vector<RGBQUAD> rampTable(int shift) {
    std::vector<RGBQUAD> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = {BYTE(i), BYTE(255 - i), BYTE((i + shift) & 0xFF), 0};
    return table;
}

void append(std::vector<std::uint8_t>& out, std::initializer_list<int> bytes) {
    for (const int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
}

// RLE8 frames that use every code: runs, literal runs (odd and even), end of line, deltas, and an
// early end of the bitmap that leaves the rest of the previous picture standing.
std::vector<Chunk> rle8Frames() {
    std::vector<Chunk> frames;
    std::vector<std::uint8_t> key;
    for (int y = 0; y < 12; ++y) {
        append(key, {8, BYTE(y * 10), 5, BYTE(200 - y)});
        append(key, {0, 3, BYTE(y), BYTE(y + 50), BYTE(y + 100), 0});
        append(key, {0, 4, 1, 2, 3, BYTE(y)});
        append(key, {4, 77, 0, 0});
    }
    append(key, {0, 1});
    frames.push_back({key, true});
    for (int f = 1; f < 5; ++f) {
        std::vector<std::uint8_t> delta{0, 2, BYTE(f), BYTE(f)}; // skip right and up
        append(delta, {BYTE(3 + f), BYTE(30 * f), 0, 0});
        append(delta, {0, 2, 5, 2, 2, 9});
        append(delta, {0, 1});
        frames.push_back({delta, false});
    }
    return frames;
}

TEST(FrameReader, Rle8MatchesFfmpegsDecoderInAnyOrder) {
    const std::string path = testsupport::mediaPath("frames_rle8_handmade.avi");
    const auto format = makeFormat(24, 12, 8, BI_RLE8, rampTable(0));
    AVISTREAMINFO info = vfwtest::newStreamInfo(streamtypeVIDEO, 15);
    info.fccHandler = mmioFOURCC('m', 'r', 'l', 'e');
    ASSERT_EQ(writeVideo(path, info, format, rle8Frames()), AVIERR_OK);
    const auto reference = testsupport::ffmpegFrames(path, 24 * 12 * 3);
    ASSERT_EQ(reference.size(), 5u);
    const auto stream = openVideo(path);
    ASSERT_TRUE(stream);
    for (const auto& order : {std::vector<LONG>{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}}) {
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->output().bitCount, 8);
        for (const LONG n : order) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib);
            EXPECT_EQ(bgr24TopDown(dib), reference[static_cast<std::size_t>(n)]) << "frame " << n;
        }
    }
}

// A 24-bit picture whose rows differ, stored bottom-up or top-down.
std::vector<std::uint8_t> rows24(LONG width, LONG height, bool topDown) {
    const std::size_t stride = win::dibRowBytes(width, 24);
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height));
    for (LONG y = 0; y < height; ++y) {
        const LONG stored = topDown ? y : height - 1 - y;
        for (LONG x = 0; x < width * 3; ++x)
            bits[static_cast<std::size_t>(stored) * stride + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(y * 20 + x);
    }
    return bits;
}

TEST(FrameReader, TopDownAndBottomUpRowsShowUpright) {
    auto bottomUp = makeFormat(5, 3, 24, BI_RGB);
    auto topDown = makeFormat(5, -3, 24, BI_RGB);
    reinterpret_cast<BITMAPINFOHEADER*>(bottomUp.data())->biSizeImage = 7; // as GStreamer writes
    const auto a = FrameReader::open(
        std::make_shared<ChunkStream>(bottomUp, std::vector<Chunk>{{rows24(5, 3, false)}}),
        nullptr);
    const auto b = FrameReader::open(
        std::make_shared<ChunkStream>(topDown, std::vector<Chunk>{{rows24(5, 3, true)}}), nullptr);
    ASSERT_TRUE(a && b);
    const auto pixels = bgr24TopDown(a->getFrame(0));
    EXPECT_EQ(pixels, bgr24TopDown(b->getFrame(0)));
    EXPECT_EQ(pixels[0], 0);   // top row first
    EXPECT_EQ(pixels[15], 20); // second row
}

TEST(FrameReader, EmptyChunkRepeatsThePictureBefore) {
    const std::string path = testsupport::mediaPath("frames_mjpeg.avi");
    const auto reference = testsupport::ffmpegFrames(path, 320 * 240 * 3);
    const auto stream = ChunkStream::copyOf(*openVideo(path));
    stream->chunks()[5].data.clear();
    stream->chunks()[6].data.clear();
    const auto reader = FrameReader::open(stream, nullptr);
    for (const LONG n : {6, 7, 5, 4}) {
        const void* dib = reader->getFrame(n);
        ASSERT_TRUE(dib);
        EXPECT_EQ(bgr24TopDown(dib), reference[n == 5 || n == 6 ? 4 : std::size_t(n)])
            << "frame " << n;
    }
}

TEST(FrameReader, PaletteChangesApplyFromTheirFrameOn) {
    const std::vector<std::uint8_t> indices(4 * 2, 3); // 4 x 2, rows already 32-bit aligned
    auto stream =
        std::make_shared<ChunkStream>(makeFormat(4, 2, 8, BI_RGB, rampTable(0)),
                                      std::vector<Chunk>{{indices}, {indices}, {indices}});
    stream->changeFormat(2, makeFormat(4, 2, 8, BI_RGB, rampTable(100)));
    const auto reader = FrameReader::open(stream, nullptr);
    ASSERT_TRUE(reader);
    const auto redOf = [&](LONG n) {
        return bgr24TopDown(reader->getFrame(n))[2];
    };
    EXPECT_EQ(redOf(2), 103);
    EXPECT_EQ(redOf(0), 3);
    EXPECT_EQ(redOf(1), 3);
}

class CacheCost : public testing::TestWithParam<const char*> {};

// Stepping back through every GOP decodes each picture about once: a backward miss decodes from
// the key frame and keeps every picture on the way.
TEST_P(CacheCost, SteppingBackDecodesEachPictureAboutOnce) {
    const auto stream = openVideo(testsupport::mediaPath(GetParam()));
    ASSERT_TRUE(stream);
    const LONG length = static_cast<LONG>(stream->info().dwLength);
    const auto reader = FrameReader::open(stream, nullptr);
    for (LONG n = length - 1; n >= 0; --n)
        ASSERT_TRUE(reader->getFrame(n));
    EXPECT_LE(reader->decodedPictures(), static_cast<std::size_t>(length) * 3 / 2);

    const auto forward = FrameReader::open(stream, nullptr);
    for (LONG n = 0; n < length; ++n)
        ASSERT_TRUE(forward->getFrame(n));
    EXPECT_EQ(forward->decodedPictures(), static_cast<std::size_t>(length));
}

// A tight budget keeps the pictures nearest below the request, so the next steps back still hit.
TEST(FrameReader, TightCacheKeepsThePicturesNearestBelow) {
    const auto stream = openVideo(testsupport::mediaPath("frames_h264.avi"));
    ASSERT_TRUE(stream);
    const auto probe = FrameReader::open(stream, nullptr);
    ASSERT_TRUE(probe->getFrame(0));
    const auto reader = FrameReader::open(stream, nullptr, 320 * 240 * 2 * 6); // about 8 pictures
    ASSERT_TRUE(reader->getFrame(11)); // last picture of the first GOP
    const std::size_t afterMiss = reader->decodedPictures();
    for (LONG n = 10; n >= 8; --n)
        ASSERT_TRUE(reader->getFrame(n));
    EXPECT_EQ(reader->decodedPictures(), afterMiss);
}

INSTANTIATE_TEST_SUITE_P(Movies, CacheCost,
                         testing::Values("frames_mpeg4_bframes.avi", "frames_h264.avi",
                                         "frames_ffv1.avi"),
                         testsupport::PrintedName());

// A fresh frame reader of the movie at `path` stepped forward from its first frame to its last,
// and FFmpeg's pictures of that movie.
struct SteppedToTheEnd {
    std::shared_ptr<IAVIStream> stream;
    std::unique_ptr<FrameReader> reader;
    std::vector<std::vector<std::uint8_t>> reference;
    LONG length = 0;

    void step(const std::string& path) {
        stream = openVideo(path);
        ASSERT_TRUE(stream);
        length = static_cast<LONG>(stream->info().dwLength);
        ASSERT_GT(length, 6);
        reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        const auto& out = reader->output();
        reference = testsupport::ffmpegFrames(path, static_cast<std::size_t>(out.width) *
                                                        static_cast<std::size_t>(out.height) * 3);
        ASSERT_EQ(static_cast<LONG>(reference.size()), length);
        for (LONG n = 0; n < length; ++n)
            ASSERT_TRUE(reader->getFrame(n));
    }

    // Frame `n` as the reader shows it, against FFmpeg's.
    void expectShown(LONG n) const {
        const void* dib = reader->getFrame(n);
        ASSERT_TRUE(dib) << "frame " << n;
        EXPECT_EQ(psnr(bgr24TopDown(dib), reference[static_cast<std::size_t>(n)]),
                  std::numeric_limits<double>::infinity())
            << "frame " << n;
    }
};

class IntraStepping : public testing::TestWithParam<const char*> {};

// Stepping forward through pictures coded on their own keeps none behind the frame shown: each
// picture is decoded once on the way, the frame shown asked for again is not decoded again, and the
// steps back decode afresh what FFmpeg shows, as does a jump two frames ahead after them.
void stepForwardThenBack(const std::string& path) {
    SteppedToTheEnd movie;
    ASSERT_NO_FATAL_FAILURE(movie.step(path));
    const auto length = static_cast<std::size_t>(movie.length);
    EXPECT_EQ(movie.reader->decodedPictures(), length);
    movie.expectShown(movie.length - 1);
    EXPECT_EQ(movie.reader->decodedPictures(), length);
    for (LONG n = movie.length - 2; n >= movie.length - 6; --n)
        movie.expectShown(n);
    movie.expectShown(movie.length - 4);
}

TEST_P(IntraStepping, ForwardOnceAgainForFreeBackAfresh) {
    const std::string path = testsupport::mediaPath(GetParam());
    onCpus(1, [&] { stepForwardThenBack(path); });
    stepForwardThenBack(path);
}

INSTANTIATE_TEST_SUITE_P(Movies, IntraStepping,
                         testing::Values("frames_mjpeg.avi", "frames_dv.avi", "frames_huffyuv.avi"),
                         testsupport::PrintedName());

// Uncompressed pictures cost a read and a copy to decode again: stepping forward keeps none, so
// that memory stays flat however long the movie (it grew to the cache's budget), and a step back
// reads its frame afresh, in memory that is handed on from picture to picture.
TEST(FrameReader, UncompressedPicturesAreNotKeptSteppingForward) {
    SteppedToTheEnd movie;
    ASSERT_NO_FATAL_FAILURE(movie.step(testsupport::mediaPath("frames_bgr24_odd.avi")));
    for (LONG n = movie.length - 2; n >= movie.length - 4; --n) {
        movie.expectShown(n);
        EXPECT_EQ(movie.reader->decodedPictures(),
                  static_cast<std::size_t>(2 * movie.length - 1 - n));
    }
}

// A jump into a long MPEG-4 GOP with two B-frames between references (90 frames from one key
// frame) keeps the pictures from 15 below the frame asked for on, and does not decode the B-VOPs
// shown below them (two of every three frames there); the decoder may give a picture or two past
// the frame with it.
TEST(FrameReader, AJumpLeavesOutTheMpeg4BframesBelowWhatItKeeps) {
    const auto stream = openVideo(testsupport::mediaPath("frames_mpeg4_longgop.avi"));
    ASSERT_TRUE(stream);
    expectJumpDecodes(stream, 20, 17, 20);
    expectJumpDecodes(stream, 60, 30, 33);
    expectJumpDecodes(stream, 89, 40, 43);
}

// Every chunk flagged as a key frame, as some writers do: the bitstream's own picture types decide.
TEST(FrameReader, KeyFrameFlagsThatLieAreNotTrusted) {
    for (const char* movie : {"frames_mpeg4_bframes.avi", "frames_h264.avi"}) {
        const std::string path = testsupport::mediaPath(movie);
        const auto stream = ChunkStream::copyOf(*openVideo(path));
        for (auto& chunk : stream->chunks())
            chunk.key = true;
        const auto reference = testsupport::ffmpegFrames(path, 320 * 240 * 3);
        const auto reader = FrameReader::open(stream, nullptr);
        for (const LONG n : {30, 5, 44, 13, 12, 26}) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib);
            EXPECT_EQ(bgr24TopDown(dib), reference[static_cast<std::size_t>(n)])
                << movie << " frame " << n;
        }
    }
}

TEST(FrameReader, RequestedFormats) {
    const auto stream = openVideo(testsupport::mediaPath("frames_mjpeg.avi"));
    ASSERT_TRUE(stream);
    BITMAPINFOHEADER wanted{};
    wanted.biSize = sizeof wanted;
    wanted.biBitCount = 32;
    const auto reader32 = FrameReader::open(stream, &wanted);
    ASSERT_TRUE(reader32);
    const auto reader24 = FrameReader::open(stream, nullptr);
    const void* dib = reader32->getFrame(3);
    ASSERT_TRUE(dib);
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(dib)->biBitCount, 32);
    EXPECT_EQ(bgr24TopDown(dib), bgr24TopDown(reader24->getFrame(3)));
    wanted.biBitCount = 8; // no colour table to deliver for a 24-bit source
    EXPECT_FALSE(FrameReader::open(stream, &wanted));
    wanted.biBitCount = 24;
    wanted.biWidth = 99; // no scaling
    EXPECT_FALSE(FrameReader::open(stream, &wanted));
}

TEST(FrameReader, AClosedReaderLeavesItsDecoderToTheNextInItsLayout) {
    const auto stream = openVideo(testsupport::mediaPath("frames_h264.avi"));
    ASSERT_TRUE(stream);
    const auto shelf = stream->decoderShelf();
    ASSERT_TRUE(shelf);
    const auto threads = static_cast<int>(decode::usableCpus());
    ASSERT_TRUE(FrameReader::open(stream, nullptr)->getFrame(5));
    const PictureLayout left{24, false};
    EXPECT_FALSE(shelf->take({32, true}, threads));
    EXPECT_FALSE(shelf->take(left, threads + 1));
    EXPECT_TRUE(shelf->take(left, threads));
    EXPECT_FALSE(shelf->take(left, threads)) << "taken once";
}

// A request given up part way (the playback device's, when its play ends) gives nothing; the next
// request for the frame goes on from where it stopped, to FFmpeg's picture. The last frame of this
// 2160p movie of one key frame takes most of a second.
TEST(FrameReader, AStoppedRequestGivesNothingAndTheNextGoesOn) {
    const std::string path = testsupport::mediaPath("mci_h264_2160p.avi");
    const auto reader = FrameReader::open(openVideo(path), nullptr);
    ASSERT_TRUE(reader);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(reader->picture(149, stopped.get_token())) << "stopped before it began";
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    EXPECT_FALSE(reader->picture(149, stop.get_token())) << "stopped part way";
    stopper.join();
    const auto picture = reader->picture(149);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(bgr24TopDown(picture->dib()) == testsupport::ffmpegFrame(path, 149));
    EXPECT_LE(reader->decodedPictures(), 150u) << "decoded once, not again from the key frame";
}

TEST(FrameReader, BadInputGivesNilNeverACrash) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> noise(5000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    for (const DWORD fourcc : {mmioFOURCC('M', 'J', 'P', 'G'), mmioFOURCC('H', '2', '6', '4'),
                               mmioFOURCC('X', 'V', 'I', 'D'), mmioFOURCC('c', 'v', 'i', 'd'),
                               mmioFOURCC('d', 'v', 's', 'd'), DWORD(BI_RLE8)}) {
        auto stream = std::make_shared<ChunkStream>(
            makeFormat(64, 48, fourcc == BI_RLE8 ? 8 : 24, fourcc, rampTable(0)),
            std::vector<Chunk>{
                {noise}, {{}, false}, {noise, false}, {std::vector<std::uint8_t>(3)}});
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        for (const LONG n : {2, 0, 1, 3, 2})
            reader->getFrame(n); // may be nil; must not crash or hang
        EXPECT_FALSE(reader->getFrame(4));
        EXPECT_FALSE(reader->getFrame(-1));
    }
    // A chunk shorter than its frame.
    const auto shortChunk = FrameReader::open(
        std::make_shared<ChunkStream>(makeFormat(64, 48, 24, BI_RGB),
                                      std::vector<Chunk>{{std::vector<std::uint8_t>(100)}}),
        nullptr);
    ASSERT_TRUE(shortChunk);
    EXPECT_FALSE(shortChunk->getFrame(0));
    // Formats no reader can take.
    for (const auto& format :
         {makeFormat(0, 48, 24, BI_RGB), makeFormat(64, 0, 24, BI_RGB),
          makeFormat(-64, 48, 24, BI_RGB),
          makeFormat(64, std::numeric_limits<LONG>::min(), 24, BI_RGB),
          makeFormat(1 << 20, 1 << 20, 24, BI_RGB), makeFormat(64, 48, 0, BI_RGB),
          makeFormat(64, 48, 13, BI_RGB), makeFormat(64, 48, 24, mmioFOURCC('Z', 'Z', 'Z', 'Z')),
          std::vector<std::uint8_t>(12)})
        EXPECT_FALSE(FrameReader::open(std::make_shared<ChunkStream>(format, std::vector<Chunk>{}),
                                       nullptr));
}

} // namespace
} // namespace vfw::test
