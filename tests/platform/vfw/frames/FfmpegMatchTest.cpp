// SPDX-License-Identifier: GPL-3.0-or-later
// Frame N as FFmpeg decodes it, for every decoder path, asked for in random order, backwards and
// by fresh readers in turn.
#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace vfw::test {
namespace {

// Compares the pictures a FrameReader delivers with FFmpeg's decoding of the same movie, pixel by
// pixel. Each MovieCase drives one run of the parameterised test: the stream's format is checked
// if the case asks for it, FFmpeg's frames are gathered as the reference, and then readers over
// one shared stream are asked for frames in several orders. A separate test relabels a grey movie
// in memory and compares palette and indices instead of colours. Both tests need the media files,
// and FFmpeg's output for them, to be available.
struct MovieCase {
    const char* movie;
    WORD bitCount;                // of the reader's default output
    double minPsnr;               // infinity: identical
    const char* fourcc = nullptr; // the stream's biCompression, when the case is about it
};

// GoogleTest finds this through the argument's namespace and prints the movie's name for a case,
// instead of the raw bytes of the struct.
void PrintTo(const MovieCase& c, std::ostream* os) {
    *os << c.movie;
}

// The value psnr has to return for pictures without a single differing byte. It compares equal to
// itself, so ASSERT_EQ works on it.
constexpr double identical = std::numeric_limits<double>::infinity();

// Holds no state: each run takes its case from GetParam(). The plain TEST further down shares the
// name but runs without a parameter.
class FfmpegMatch : public testing::TestWithParam<MovieCase> {};

TEST_P(FfmpegMatch, EveryFrameInRandomOrderAndBackwards) {
    const MovieCase c = GetParam();
    const std::string path = testsupport::mediaPath(c.movie);
    const auto stream = openVideo(path);
    ASSERT_TRUE(stream);
    const LONG length = static_cast<LONG>(stream->info().dwLength);
    ASSERT_GT(length, 0);
    // Makes sure the file really carries the FourCC under test; otherwise an alias case could pass
    // on a movie stored under the usual code. Cases without a fourcc skip this.
    if (c.fourcc) {
        LONG size = 0;
        // With no buffer the call only reports the size; the second call fills a buffer of that
        // size.
        ASSERT_EQ(stream->readFormat(0, nullptr, &size), AVIERR_OK);
        std::vector<std::uint8_t> format(static_cast<std::size_t>(size));
        ASSERT_EQ(stream->readFormat(0, format.data(), &size), AVIERR_OK);
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
        ASSERT_EQ(header->biCompression,
                  mmioFOURCC(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]));
    }

    auto reader = FrameReader::open(stream, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->output().bitCount, c.bitCount);
    // Used only until the loop below replaces the reader, since it may refer into that reader.
    const auto& out = reader->output();
    // The size passed is that of one packed 24-bit picture, without row padding: 320 x 240 gives
    // 230400 bytes. A wrong size would cut FFmpeg's output at the wrong places.
    const auto reference = testsupport::ffmpegFrames(
        path, static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    // One reference picture for each stream position, so that frame numbers below can index the
    // reference directly.
    ASSERT_EQ(static_cast<LONG>(reference.size()), length);
    // FFmpeg's whole decoding in one run is frame N as its `select=eq(n\,N)` picks it.
    for (const LONG n : {LONG{0}, length / 2, length - 1})
        ASSERT_TRUE(testsupport::ffmpegFrame(path, static_cast<int>(n)) ==
                    reference[static_cast<std::size_t>(n)])
            << "frame " << n;

    std::vector<LONG> order(static_cast<std::size_t>(length));
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed repeats the same order on each run, so a failure that depends on the order
    // can be reproduced.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<LONG> backwards(order.size());
    // Filled from the back: with 5 frames the last element gets 0 and the first gets 4, giving 4,
    // 3, 2, 1, 0.
    std::iota(backwards.rbegin(), backwards.rend(), 0);

    for (const auto* positions : {&order, &backwards}) {
        // Each order starts with a new reader. It is opened before the assignment closes the old
        // one, unlike the fresh readers further down.
        reader = FrameReader::open(stream, nullptr);
        for (const LONG n : *positions) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib) << "frame " << n;
            // The DIB is first brought to the reference's form, packed 24-bit rows from the top,
            // so that bit depth, palette and row order don't count as differences.
            const double db = psnr(bgr24TopDown(dib), reference[static_cast<std::size_t>(n)]);
            if (c.minPsnr == identical)
                ASSERT_EQ(db, identical) << "frame " << n;
            else
                ASSERT_GE(db, c.minPsnr) << "frame " << n;
        }
    }
    // Fresh readers in turn, each taking the decoder the one before left: nothing of the runs
    // before shows.
    reader.reset();
    for (const LONG asked : {length - 1, LONG{0}, length / 2, LONG{1}, length - 2}) {
        // Keeps the list valid for very short movies: with one frame, 1 and length - 2 = -1 both
        // become 0.
        const LONG n = std::clamp<LONG>(asked, 0, length - 1);
        // Lives for one pass only, so it is closed before the next one opens.
        const auto fresh = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(fresh);
        const void* dib = fresh->getFrame(n);
        ASSERT_TRUE(dib) << "frame " << n;
        const double db = psnr(bgr24TopDown(dib), reference[static_cast<std::size_t>(n)]);
        if (c.minPsnr == identical)
            ASSERT_EQ(db, identical) << "fresh reader, frame " << n;
        else
            ASSERT_GE(db, c.minPsnr) << "fresh reader, frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, FfmpegMatch,
                         testing::Values(MovieCase{"frames_bgr24_odd.avi", 24, identical},
                                         MovieCase{"frames_rgb555.avi", 24, identical},
                                         MovieCase{"frames_bgra.avi", 24, identical},
                                         MovieCase{"frames_pal8.avi", 8, identical},
                                         MovieCase{"frames_mono.avi", 8, identical},
                                         MovieCase{"frames_pal8_changes.avi", 8, identical},
                                         MovieCase{"frames_gray.avi", 8, identical},
                                         MovieCase{"frames_huffyuv.avi", 24, identical},
                                         MovieCase{"frames_ffv1.avi", 24, identical},
                                         MovieCase{"frames_mjpeg.avi", 24, identical},
                                         MovieCase{"frames_mjpeg_odd.avi", 24, identical},
                                         MovieCase{"frames_mpeg4_854.avi", 24, identical},
                                         MovieCase{"frames_h264_odd.avi", 24, identical},
                                         MovieCase{"frames_mpeg4_bframes.avi", 24, identical},
                                         MovieCase{"frames_mpeg4_longgop.avi", 24, identical},
                                         MovieCase{"frames_h264.avi", 24, identical},
                                         MovieCase{"frames_mpeg4_narrow.avi", 24, identical},
                                         MovieCase{"frames_h264_narrow.avi", 24, identical},
                                         MovieCase{"frames_msvideo1.avi", 24, identical},
                                         MovieCase{"frames_cinepak.avi", 24, identical},
                                         MovieCase{"frames_dv.avi", 24, identical}),
                         testsupport::PrintedName());

// The same codecs under the FourCCs other writers give them.
INSTANTIATE_TEST_SUITE_P(Aliases, FfmpegMatch,
                         testing::Values(MovieCase{"alias_Q264.avi", 24, identical, "Q264"},
                                         MovieCase{"alias_V264.avi", 24, identical, "V264"},
                                         MovieCase{"alias_IJPG.avi", 24, identical, "IJPG"},
                                         MovieCase{"alias_SLMJ.avi", 24, identical, "SLMJ"},
                                         MovieCase{"alias_M4CC.avi", 24, identical, "M4CC"},
                                         MovieCase{"alias_SEDG.avi", 24, identical, "SEDG"},
                                         MovieCase{"alias_UMP4.avi", 24, identical, "UMP4"},
                                         MovieCase{"alias_H265.avi", 24, identical, "H265"}),
                         testsupport::PrintedName());

// 8-bit grey sources, under each FourCC they go by: 8-bit DIBs whose colour table is the grey
// ramp and whose indices are FFmpeg's grey levels, byte for byte.
TEST(FfmpegMatch, GreySourcesGiveTheirLevelsUnderAGreyTable) {
    const std::string path = testsupport::mediaPath("frames_gray.avi");
    const auto original = openVideo(path);
    ASSERT_TRUE(original);
    const LONG length = static_cast<LONG>(original->info().dwLength);
    for (const FOURCC fourcc : {mmioFOURCC('Y', '8', '0', '0'), mmioFOURCC('Y', '8', ' ', ' '),
                                mmioFOURCC('G', 'R', 'E', 'Y')}) {
        // A copy for each FourCC, so the format change leaves the original stream as it was.
        const auto stream = ChunkStream::copyOf(*original);
        LONG size = 0;
        ASSERT_EQ(stream->readFormat(0, nullptr, &size), AVIERR_OK);
        std::vector<std::uint8_t> format(static_cast<std::size_t>(size));
        ASSERT_EQ(stream->readFormat(0, format.data(), &size), AVIERR_OK);
        // Only the compression code in the header changes; the chunks stay the same, so the
        // pictures must too.
        reinterpret_cast<BITMAPINFOHEADER*>(format.data())->biCompression = fourcc;
        stream->changeFormat(0, format);
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        for (const LONG n : {length - 1, LONG{0}, length / 2}) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib);
            const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
            ASSERT_EQ(h->biBitCount, 8);
            // The count has to be written out, and it covers the 256 entries read below.
            ASSERT_EQ(h->biClrUsed, 256u);
            // The colour table starts right behind the header.
            const auto* table = reinterpret_cast<const RGBQUAD*>(h + 1);
            // With entry i equal to (i, i, i), index 128 shows as grey 128, so indices can be
            // compared with grey levels directly.
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(table[i].rgbBlue == i && table[i].rgbGreen == i && table[i].rgbRed == i)
                    << "colour " << i;
            // FFmpeg reads the unchanged file here and gives one byte per pixel, matching one
            // index per pixel.
            EXPECT_EQ(indicesTopDown(dib),
                      testsupport::ffmpegFrame(path, static_cast<int>(n), "gray"))
                << "frame " << n;
        }
    }
}

} // namespace
} // namespace vfw::test
