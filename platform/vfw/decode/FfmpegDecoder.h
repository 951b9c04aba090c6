// SPDX-License-Identifier: GPL-3.0-or-later
// Every compressed format other than RLE, decoded by libavcodec (chosen from the stream's FourCC
// through FFmpeg's own tag tables, as its AVI demuxer chooses) and converted by libswscale as
// FFmpeg's own tools convert to BGR.
#pragma once

#include "platform/vfw/decode/Decoder.h"
#include "platform/vfw/decode/FfmpegPtr.h"
#include "platform/vfw/decode/KeyFrameProbe.h"
#include "platform/vfw/decode/PicturePool.h"

namespace vfw::decode {

class Converter;

class FfmpegDecoder final : public Decoder {
public:
    // Null when no libavcodec decoder fits `format` and `handler`, or it cannot be opened.
    // `threads`: the decoder's. Its conversions take defaultThreads() slice threads, or fewer while
    // its frame threads keep the CPUs busy decoding the next pictures.
    static std::unique_ptr<FfmpegDecoder> open(std::span<const std::uint8_t> format, FOURCC handler,
                                               const OutputFormat& output,
                                               int threads = defaultThreads());
    // One per CPU the process may use.
    static int defaultThreads();
    ~FfmpegDecoder() override;

    bool intraOnly() const override { return false; }
    bool independentPictures() const override;
    int picturesInFlight() const override;
    Bitstream bitstream() const override { return m_bitstream; }
    bool reorders() const override;
    bool unpacks() const override { return m_unpacksSeen; }
    void keepSpares(std::size_t pictures) override { m_pool->keepSpares(pictures); }
    void releaseSpares() override { m_pool->releaseSpares(); }
    void prepare(std::size_t pictures) noexcept override { m_pool->prepare(pictures); }
    void reset() override;
    bool send(LONG pos, std::span<const std::uint8_t> chunk, std::span<const std::uint8_t> format,
              std::vector<DecodedPicture>& out) override;
    void drain(std::vector<DecodedPicture>& out) override;

private:
    FfmpegDecoder(std::shared_ptr<PicturePool> pool, CodecContextPtr context, BsfContextPtr unpack,
                  Bitstream bitstream, const OutputFormat& output,
                  std::vector<std::uint8_t> reopenFormat);
    int decodePacket(AVPacket* packet, std::vector<DecodedPicture>& out);
    void receive(std::vector<DecodedPicture>& out);
    void attachPalette(AVPacket& packet, std::span<const std::uint8_t> format);

    std::shared_ptr<PicturePool> m_pool; // the context's picture buffers; outlives it
    CodecContextPtr m_context;
    // MPEG-4 part 2: DivX's packed B-frames unpacked, one packet out for each chunk in, so that
    // a run may start at any key frame as in a plain stream. Null for other codecs.
    BsfContextPtr m_unpack;
    PacketPtr m_packet;
    PacketPtr m_unpacked;
    FramePtr m_frame;
    std::shared_ptr<Converter> m_converter;
    Bitstream m_bitstream;
    std::vector<std::uint8_t> m_palette; // the colour table last handed to the decoder
    bool m_drained = false;
    bool m_unpacksSeen = false; // the unpacking filter changed a chunk
    // The stream's format when each run needs a fresh context rather than a flushed one; empty
    // otherwise.
    std::vector<std::uint8_t> m_reopenFormat;
};

} // namespace vfw::decode
