// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures in the layout a reader is opened for, as the playback device takes them: 32-bit rows
// from the top, every pixel opaque, in the colours of the default layout (FFmpeg's), for every
// decoder path; pictures that stay as they were made while the reader goes on, after it is
// closed and on another thread; and two opens of one movie read at once on two threads.
#include "platform/vfw/FileHandlers.h"
#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>
#include <thread>

namespace vfw::test {
namespace {

const PictureLayout topDown32{32, true};

std::vector<std::uint8_t> bytesOf(const FramePicture& picture) {
    const auto* dib = static_cast<const std::uint8_t*>(picture.dib());
    return {dib, dib + picture.size()};
}

class TopDownOpaque : public testing::TestWithParam<const char*> {};

TEST_P(TopDownOpaque, PicturesHaveTheColoursOfTheDefaultLayout) {
    const auto stream = openVideo(testsupport::mediaPath(GetParam()));
    ASSERT_TRUE(stream);
    const auto reader = FrameReader::open(stream, topDown32);
    const auto byDefault = FrameReader::open(stream, nullptr);
    ASSERT_TRUE(reader && byDefault);
    const LONG length = static_cast<LONG>(stream->info().dwLength);
    for (const LONG n : {LONG{0}, length - 1, length / 2, LONG{1}}) {
        const auto picture = reader->picture(n);
        ASSERT_TRUE(picture) << "frame " << n;
        EXPECT_EQ(picture->frame(), n);
        const BITMAPINFOHEADER& h = picture->header();
        const auto& out = byDefault->output();
        ASSERT_EQ(h.biBitCount, 32);
        ASSERT_EQ(h.biWidth, out.width);
        ASSERT_EQ(h.biHeight, -out.height);
        ASSERT_EQ(picture->rowBytes(), std::size_t(out.width) * 4);
        const std::uint8_t* bits = picture->bits();
        for (std::size_t i = 3; i < picture->rowBytes() * std::size_t(out.height); i += 4)
            ASSERT_EQ(bits[i], 0xFF) << "frame " << n << ", pixel " << i / 4;
        EXPECT_TRUE(bgr24TopDown(picture->dib()) == bgr24TopDown(byDefault->getFrame(n)))
            << "frame " << n;
    }
}

// Uncompressed in several depths, palettized and grey (our own decoder), and the converter's ways
// into the rows: in place, with a strip at the right (854 and 1002 wide) and through rows with
// room (1000 wide MJPEG), from frame threads and from decoders of their own.
INSTANTIATE_TEST_SUITE_P(Movies, TopDownOpaque,
                         testing::Values("frames_bgr24_odd.avi", "frames_rgb555.avi",
                                         "frames_pal8.avi", "frames_gray.avi",
                                         "frames_mjpeg_odd.avi", "frames_mpeg4_854.avi",
                                         "frames_h264_odd.avi", "frames_huffyuv.avi",
                                         "frames_dv.avi"),
                         testsupport::PrintedName());

TEST(FramePictures, StayAsTheyWereMade) {
    const auto stream = openVideo(testsupport::mediaPath("frames_h264.avi"));
    ASSERT_TRUE(stream);
    auto reader = FrameReader::open(stream, topDown32);
    ASSERT_TRUE(reader);
    const auto kept = reader->picture(3);
    ASSERT_TRUE(kept);
    const auto made = bytesOf(*kept);
    EXPECT_EQ(reader->picture(3), kept) << "the same frame again is the same picture";
    for (LONG n = 4; n < 30; ++n)
        ASSERT_TRUE(reader->picture(n));
    ASSERT_TRUE(reader->getFrame(3)); // the AVIFile surface asked for the same frame again
    EXPECT_EQ(bytesOf(*kept), made);
    reader.reset();
    std::thread([&] { EXPECT_EQ(bytesOf(*kept), made); }).join();
}

// Saving or printing the frame on screen opens a reader of its own on the program's stream: it
// takes the picture the program shows, in the same layout, and decodes nothing.
TEST(FramePictures, AnotherReaderOfTheStreamTakesThePictureShown) {
    const std::string path = testsupport::mediaPath("frames_h264.avi");
    std::shared_ptr<IAVIFile> program, save;
    ASSERT_EQ(openForReading(path, program), AVIERR_OK);
    ASSERT_EQ(openForReading(path, save), AVIERR_OK);
    std::shared_ptr<IAVIStream> shown, saved;
    ASSERT_EQ(program->getStream(shown, streamtypeVIDEO, 0), AVIERR_OK);
    ASSERT_EQ(save->getStream(saved, streamtypeVIDEO, 0), AVIERR_OK);
    const auto onScreen = FrameReader::open(shown, nullptr);
    ASSERT_TRUE(onScreen && onScreen->getFrame(20));
    const auto saving = FrameReader::open(saved, nullptr);
    ASSERT_TRUE(saving);
    EXPECT_EQ(saving->picture(20), onScreen->picture(20));
    EXPECT_EQ(saving->decodedPictures(), 0u);
    const auto expected = testsupport::ffmpegFrame(path, 21);
    EXPECT_EQ(bgr24TopDown(saving->getFrame(21)), expected) << "a frame not shown is decoded";
    EXPECT_GT(saving->decodedPictures(), 0u);
    const auto topDown = FrameReader::open(saved, topDown32);
    ASSERT_TRUE(topDown && topDown->picture(20));
    EXPECT_NE(topDown->picture(20), onScreen->picture(20)) << "another layout is its own";
}

TEST(FramePictures, TwoOpensOfOneMovieReadItAtOnce) {
    const std::string path = testsupport::mediaPath("frames_mpeg4_bframes.avi");
    const auto reference = testsupport::ffmpegFrames(path, 320 * 240 * 3);
    ASSERT_FALSE(reference.empty());
    const auto readAll = [&](bool backwards) {
        std::shared_ptr<IAVIFile> file;
        ASSERT_EQ(openForReading(path, file), AVIERR_OK);
        std::shared_ptr<IAVIStream> stream;
        ASSERT_EQ(file->getStream(stream, streamtypeVIDEO, 0), AVIERR_OK);
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        const auto length = static_cast<LONG>(reference.size());
        for (LONG i = 0; i < length; ++i) {
            const LONG n = backwards ? length - 1 - i : i;
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib) << "frame " << n;
            ASSERT_TRUE(bgr24TopDown(dib) == reference[static_cast<std::size_t>(n)])
                << "frame " << n;
        }
    };
    std::thread other(readAll, true);
    readAll(false);
    other.join();
}

} // namespace
} // namespace vfw::test
