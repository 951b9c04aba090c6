// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a stream on frame threads: the pictures held back come out one a call, so that the
// first of them need not wait until the last is decoded, and together they are every picture the
// stream has left.
#include "platform/vfw/decode/Decoder.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/OnCpus.h"
#include "tests/support/FfmpegReference.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {

TEST(DecoderDrain, givesThePicturesHeldBackOneACall) {
    const auto movie = openVideo(testsupport::mediaPath("frames_h264.avi"));
    ASSERT_TRUE(movie);
    const auto stream = ChunkStream::copyOf(*movie);
    const auto header = reinterpret_cast<const BITMAPINFOHEADER*>(stream->format().data());
    decode::OutputFormat output;
    output.width = header->biWidth;
    output.height = header->biHeight;
    onCpus(4, [&] {
        const auto decoder =
            decode::makeDecoder(stream->format(), movie->info().fccHandler, output);
        ASSERT_TRUE(decoder);
        std::vector<decode::DecodedPicture> pictures;
        for (std::size_t n = 0; n < stream->chunks().size(); ++n)
            ASSERT_TRUE(decoder->send(static_cast<LONG>(n), stream->chunks()[n].data,
                                      stream->format(), pictures));
        const std::size_t sent = pictures.size();
        ASSERT_LT(sent, stream->chunks().size()) << "frame threads hold pictures back";
        for (std::size_t before = sent; decoder->drain(pictures); before = pictures.size())
            ASSERT_EQ(pictures.size(), before + 1) << "one a call";
        EXPECT_EQ(pictures.size(), stream->chunks().size());
        EXPECT_FALSE(decoder->drain(pictures));
    });
}

} // namespace
} // namespace vfw::test
