// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's picture pool: pictures decoded into buffers that came back are the pictures
// decoded into new ones, no more than a few buffers wait for reuse, pictures outlive the decoder,
// buffers readied ahead are what the decoder takes, and a parked pool keeps none. Then the frame
// reader under a budget that makes its cache let go of pictures all the time, against FFmpeg's own
// decoding.
#include "platform/vfw/decode/PicturePool.h"

#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/support/FfmpegReference.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <thread>

namespace vfw::test {
namespace {

using decode::CodecContextPtr;
using decode::FramePtr;
using decode::PicturePool;

constexpr std::size_t headerBytes = 40; // BITMAPINFOHEADER; the VOL header follows

// A frame-threaded MPEG-4 decoder for `stream`'s chunks, its pictures from `pool`.
CodecContextPtr openDecoder(ChunkStream& stream, PicturePool& pool) {
    LONG size = 0;
    stream.readFormat(0, nullptr, &size);
    std::vector<std::uint8_t> format(static_cast<std::size_t>(size));
    stream.readFormat(0, format.data(), &size);
    CodecContextPtr context(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MPEG4)));
    const std::size_t extra = format.size() - headerBytes;
    context->extradata =
        static_cast<std::uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(format.begin() + headerBytes, format.end(), context->extradata);
    context->extradata_size = static_cast<int>(extra);
    context->thread_count = 4;
    context->thread_type = FF_THREAD_FRAME;
    pool.install(*context);
    if (avcodec_open2(context.get(), context->codec, nullptr) < 0)
        return nullptr;
    return context;
}

// Every picture of `stream`, in display order, kept as decoded.
std::vector<FramePtr> decodeAll(ChunkStream& stream, PicturePool& pool) {
    const CodecContextPtr context = openDecoder(stream, pool);
    std::vector<FramePtr> pictures;
    if (!context)
        return pictures;
    const auto receive = [&] {
        for (FramePtr frame = decode::makeFrame();
             avcodec_receive_frame(context.get(), frame.get()) >= 0; frame = decode::makeFrame())
            pictures.push_back(std::move(frame));
    };
    const decode::PacketPtr packet = decode::makePacket();
    for (const Chunk& chunk : stream.chunks()) {
        av_new_packet(packet.get(), static_cast<int>(chunk.data.size()));
        std::copy(chunk.data.begin(), chunk.data.end(), packet->data);
        avcodec_send_packet(context.get(), packet.get());
        av_packet_unref(packet.get());
        receive();
    }
    avcodec_send_packet(context.get(), nullptr);
    receive();
    return pictures;
}

// The visible pixels of each plane of a YUV 4:2:0 picture.
std::vector<std::uint8_t> pixels(const AVFrame& frame) {
    std::vector<std::uint8_t> out;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        for (int y = 0; y < frame.height >> shift; ++y) {
            const std::uint8_t* row = frame.data[plane] + std::ptrdiff_t{y} * frame.linesize[plane];
            out.insert(out.end(), row, row + (frame.width >> shift));
        }
    }
    return out;
}

TEST(PicturePool, ReusedBuffersHoldTheSamePicturesAndFewWaitForReuse) {
    const auto stream =
        ChunkStream::copyOf(*openVideo(testsupport::mediaPath("frames_mpeg4_640x480.avi")));
    const auto pool = std::make_shared<PicturePool>();

    std::vector<std::vector<std::uint8_t>> fresh;
    {
        const auto pictures = decodeAll(*stream, *pool);
        ASSERT_EQ(pictures.size(), stream->chunks().size());
        EXPECT_EQ(pool->spares(), 0u) << "every buffer is still a picture's";
        for (const FramePtr& picture : pictures) {
            ASSERT_EQ(picture->format, AV_PIX_FMT_YUV420P);
            fresh.push_back(pixels(*picture));
        }
    } // the decoder is gone before its pictures, which give their buffers back after it
    EXPECT_EQ(pool->spares(), PicturePool::maxSpares);
    {
        // Asked to keep what more pictures take, it keeps that many, and when asked fewer again,
        // lets the rest go at once.
        pool->keepSpares(8);
        const auto pictures = decodeAll(*stream, *pool);
        ASSERT_GT(pictures.size(), 8u);
    }
    EXPECT_EQ(pool->spares(), 8 * PicturePool::planesPerPicture);
    pool->keepSpares(0);
    EXPECT_EQ(pool->spares(), PicturePool::maxSpares);

    const auto again = decodeAll(*stream, *pool);
    ASSERT_EQ(again.size(), fresh.size());
    EXPECT_EQ(pool->spares(), 0u) << "buffers that came back are used before new ones";
    for (std::size_t n = 0; n < again.size(); ++n)
        ASSERT_EQ(pixels(*again[n]), fresh[n]) << "picture " << n;
}

// The pool's spares once they reach `count`, or after `wait` whatever they are: the pool readies
// them on a thread of its own.
std::size_t sparesOnceThere(const PicturePool& pool, std::size_t count,
                            std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (pool.spares() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pool.spares();
}

TEST(PicturePool, ReadiesPicturesAheadWithinWhatItKeepsAndNoneWhenParked) {
    const auto stream =
        ChunkStream::copyOf(*openVideo(testsupport::mediaPath("frames_mpeg4_640x480.avi")));
    const auto pool = std::make_shared<PicturePool>();
    const std::chrono::milliseconds moment(200);
    constexpr std::size_t planes = PicturePool::planesPerPicture;
    pool->prepare(4);
    EXPECT_EQ(sparesOnceThere(*pool, 1, moment), 0u) << "nothing to ready before the first picture";

    std::vector<std::vector<std::uint8_t>> fresh;
    for (const FramePtr& picture : decodeAll(*stream, *pool))
        fresh.push_back(pixels(*picture));
    ASSERT_GT(fresh.size(), 8u);
    ASSERT_EQ(pool->spares(), 4 * planes);
    pool->keepSpares(8);
    pool->prepare(6);
    EXPECT_EQ(sparesOnceThere(*pool, 6 * planes), 6 * planes) << "the spares there count";
    pool->prepare(100);
    EXPECT_EQ(sparesOnceThere(*pool, 8 * planes), 8 * planes) << "no more than the spares it keeps";
    {
        const auto pictures = decodeAll(*stream, *pool);
        EXPECT_EQ(pool->spares(), 0u) << "the readied buffers are taken before new ones";
        for (std::size_t n = 0; n < pictures.size(); ++n)
            ASSERT_EQ(pixels(*pictures[n]), fresh[n]) << "picture " << n;
        pool->prepare(pictures.size() + 2);
        EXPECT_EQ(sparesOnceThere(*pool, 2 * planes), 2 * planes) << "the pictures out count";
        // Parked: what it kept goes, and so does every buffer that comes back after.
        pool->releaseSpares();
        pool->prepare(4);
    }
    EXPECT_EQ(sparesOnceThere(*pool, 1, moment), 0u);
    pool->keepSpares(0);
    { const auto pictures = decodeAll(*stream, *pool); }
    EXPECT_EQ(pool->spares(), PicturePool::maxSpares) << "kept again once told";
}

// A cache of a few pictures lets go of one for about every one decoded, in random order and
// backwards, so that most pictures land in buffers another picture had.
TEST(PicturePool, FrameReaderUnderATightBudgetMatchesFfmpeg) {
    for (const char* movie : {"frames_mpeg4_640x480.avi", "frames_h264.avi"}) {
        SCOPED_TRACE(movie);
        const std::string path = testsupport::mediaPath(movie);
        const auto stream = openVideo(path);
        ASSERT_TRUE(stream);
        const LONG length = static_cast<LONG>(stream->info().dwLength);
        auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        const auto& out = reader->output();
        const std::size_t pictureBytes =
            static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3 / 2;
        const auto reference = testsupport::ffmpegFrames(path, pictureBytes * 2);
        ASSERT_EQ(static_cast<LONG>(reference.size()), length);

        std::vector<LONG> order;
        for (LONG n = length - 1; n >= 0; --n)
            order.push_back(n);
        std::vector<LONG> shuffled = order;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
        order.insert(order.end(), shuffled.begin(), shuffled.end());
        reader = FrameReader::open(stream, nullptr, pictureBytes * 5);
        for (const LONG n : order) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib) << "frame " << n;
            ASSERT_EQ(psnr(bgr24TopDown(dib), reference[static_cast<std::size_t>(n)]),
                      std::numeric_limits<double>::infinity())
                << "frame " << n;
        }
    }
}

} // namespace
} // namespace vfw::test
