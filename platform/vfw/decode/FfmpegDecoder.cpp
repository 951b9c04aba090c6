// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/FfmpegDecoder.h"

#include "platform/vfw/decode/Converter.h"
#include "platform/vfw/decode/UsableCpus.h"
#include "platform/win/DibHeader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

namespace vfw::decode {

namespace {

// FourCCs that FFmpeg's AVI demuxer knows beyond the tag tables libavformat publishes, in
// upper case.
struct CodecOverride {
    FOURCC fourcc;
    AVCodecID codec;
};
constexpr CodecOverride codecOverrides[] = {
    {mmioFOURCC('H', 'E', 'V', 'C'), AV_CODEC_ID_HEVC},
    {mmioFOURCC('H', '2', '6', '5'), AV_CODEC_ID_HEVC},
};

FOURCC upperCase(FOURCC fourcc) {
    FOURCC upper = 0;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(fourcc >> (8 * i));
        upper |= FOURCC(static_cast<unsigned char>(std::toupper(c))) << (8 * i);
    }
    return upper;
}

// The decoder FFmpeg chooses for `fourcc`: its RIFF tags, then the QuickTime tags that some AVI
// writers borrow (ProRes, DNxHD), each compared without regard to case. The DIB compressions
// (BI_RGB to BI_BITFIELDS) are for our own decoders.
AVCodecID codecFor(FOURCC fourcc) {
    if (fourcc <= BI_BITFIELDS)
        return AV_CODEC_ID_NONE;
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(),
                                        avformat_get_mov_video_tags(), nullptr};
    if (const AVCodecID id = av_codec_get_id(tables, fourcc); id != AV_CODEC_ID_NONE)
        return id;
    const FOURCC upper = upperCase(fourcc);
    for (const auto& o : codecOverrides) {
        if (o.fourcc == upper)
            return o.codec;
    }
    return AV_CODEC_ID_NONE;
}

Bitstream bitstreamOf(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_MPEG4:
        return Bitstream::Mpeg4Part2;
    case AV_CODEC_ID_H264:
        return Bitstream::H264;
    case AV_CODEC_ID_HEVC:
        return Bitstream::Hevc;
    default:
        return Bitstream::Plain;
    }
}

// The filter that turns packed B-frames into a plain stream; null when it cannot be set up (a
// packed stream then shows the right pictures only when stepped forward from its start).
BsfContextPtr unpacker(const AVCodecContext& context) {
    const AVBitStreamFilter* filter = av_bsf_get_by_name("mpeg4_unpack_bframes");
    AVBSFContext* raw = nullptr;
    if (!filter || av_bsf_alloc(filter, &raw) < 0)
        return nullptr;
    BsfContextPtr bsf(raw);
    if (avcodec_parameters_from_context(bsf->par_in, &context) < 0 || av_bsf_init(bsf.get()) < 0)
        return nullptr;
    return bsf;
}

// Slice threads, of `cpus`, for a conversion while the decoder decodes the next pictures. Its
// frame threads then keep the CPUs busy, and a slice waits for one of them before it runs: slices
// pay only for large pictures (at four CPUs one thread converts 720p MPEG-4 and 1080p H.264 at
// least as fast as four, 4K far slower). FFV1's frame threads wait for each other's coder states
// and leave CPUs idle, as a decoder without frame threads does.
int threadsWhileDecoding(const AVCodecContext& context, int cpus) {
    if (!(context.active_thread_type & FF_THREAD_FRAME) || context.codec_id == AV_CODEC_ID_FFV1)
        return cpus;
    constexpr std::int64_t pixelsPerSlice = std::int64_t{1} << 21;
    const std::int64_t pixels = std::int64_t{context.width} * context.height;
    return static_cast<int>(std::clamp<std::int64_t>(pixels / pixelsPerSlice, 1, cpus));
}

// libavcodec's own ceiling on the threads it starts by itself.
constexpr unsigned maxThreads = 16;

// Codecs whose every picture decodes on its own. FFV1 calls itself intra-only, but its range
// coder's states carry over from a key frame to the frames after it.
bool isIntraCodec(AVCodecID codec) {
    if (codec == AV_CODEC_ID_FFV1)
        return false;
    const AVCodecDescriptor* d = avcodec_descriptor_get(codec);
    return d && (d->props & AV_CODEC_PROP_INTRA_ONLY);
}

// H.265 NAL unit types that begin an access unit when they follow a picture's slices: parameter
// sets, delimiters, prefix SEI and the reserved types the standard puts with them.
bool beginsAccessUnit(int type) {
    return (type >= 32 && type <= 35) || type == 39 || (type >= 41 && type <= 44) ||
           (type >= 48 && type <= 55);
}

// H.265: how many bytes of `chunk` its first access unit takes. A chunk holds one picture; what
// follows its slices and begins another access unit is left out. libavcodec's frame threads take
// parameter sets and SEI there into the state that the next picture's thread is copying at that
// moment, and it reads what they freed. `lengthSize`: the bytes of each unit's length prefix,
// 0 for start codes, framed as libavcodec reads the stream.
std::size_t firstAccessUnit(std::span<const std::uint8_t> chunk, int lengthSize) {
    const auto type = [&](std::size_t header) {
        return (chunk[header] >> 1) & 0x3F;
    };
    bool slices = false;
    if (lengthSize == 0) {
        for (std::size_t i = 0; i + 3 < chunk.size(); ++i) {
            if (chunk[i] != 0 || chunk[i + 1] != 0 || chunk[i + 2] != 1)
                continue;
            const int t = type(i + 3);
            if (slices && beginsAccessUnit(t))
                return i > 0 && chunk[i - 1] == 0 ? i - 1 : i;
            slices |= t <= 31;
            i += 2;
        }
        return chunk.size();
    }
    const auto prefix = static_cast<std::size_t>(lengthSize);
    for (std::size_t at = 0; at + prefix < chunk.size();) {
        std::size_t length = 0;
        for (std::size_t i = 0; i < prefix; ++i)
            length = length << 8 | chunk[at + i];
        if (length > chunk.size() - at - prefix)
            break;
        if (length > 0) {
            const int t = type(at + prefix);
            if (slices && beginsAccessUnit(t))
                return at;
            slices |= t <= 31;
        }
        at += prefix + length;
    }
    return chunk.size();
}

// The length prefix of H.265 units as libavcodec reads them: from an hvcC record, 0 for start
// codes.
int hevcLengthSize(const AVCodecContext& context) {
    const std::uint8_t* extra = context.extradata;
    if (context.codec_id != AV_CODEC_ID_HEVC || !extra || context.extradata_size < 23 ||
        !(extra[0] || extra[1] || extra[2] > 1))
        return 0;
    return (extra[21] & 3) + 1;
}

} // namespace

namespace {

// A decoded frame kept as the decoder made it (a reference, not a copy); converted when shown.
class FfmpegPicture final : public Picture {
public:
    FfmpegPicture(FramePtr frame, std::shared_ptr<Converter> converter)
        : m_frame(std::move(frame))
        , m_converter(std::move(converter)) {}

    std::size_t bytes() const override {
        std::size_t total = sizeof(AVFrame);
        for (const AVBufferRef* buffer : m_frame->buf)
            total += buffer ? buffer->size : 0;
        return total;
    }
    bool render(std::uint8_t* bits, bool decoding) const override {
        return m_converter->convert(*m_frame, bits, decoding);
    }

private:
    FramePtr m_frame;
    std::shared_ptr<Converter> m_converter;
};

// A context of `codec` for a stream of format `format`, its pictures from `pool`; null when it
// cannot be opened.
CodecContextPtr openContext(const AVCodec& codec, std::span<const std::uint8_t> format,
                            PicturePool& pool, int threads) {
    const auto header = win::readDibHeader(format);
    if (!header)
        return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(&codec));
    if (!context)
        return nullptr;
    context->codec_tag = header->biCompression;
    context->width = header->biWidth;
    context->height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    context->bits_per_coded_sample = header->biBitCount;
    const auto extra = win::dibExtraData(format);
    if (!extra.empty() && extra.size() < (1u << 20)) {
        context->extradata =
            static_cast<std::uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata)
            return nullptr;
        std::memcpy(context->extradata, extra.data(), extra.size());
        context->extradata_size = static_cast<int>(extra.size());
    }
    // Frame threads where the codec has them, intra-only codecs too: while the caller converts
    // and shows one picture the next ones are decoded, several at once. Slice threads for the
    // others.
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    pool.install(*context);
    if (avcodec_open2(context.get(), &codec, nullptr) < 0)
        return nullptr;
    return context;
}

// libavcodec's MPEG-4 decoder keeps the last VOP's time across a flush. Under the FourCC of the
// encoder whose bug it works round (UMP4) a run that starts before the last one then moves every
// time on by a second and drops its B-frames: such a stream takes a fresh context for each run.
bool needsFreshContext(const AVCodecContext& context) {
    return context.codec_id == AV_CODEC_ID_MPEG4 &&
           context.codec_tag == mmioFOURCC('U', 'M', 'P', '4');
}

} // namespace

int FfmpegDecoder::defaultThreads() {
    // One thread per CPU the process may use, as FFmpeg's own tools count them.
    return static_cast<int>(std::min(usableCpus(), maxThreads));
}

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::open(std::span<const std::uint8_t> format,
                                                   FOURCC handler, const OutputFormat& output,
                                                   int threads) {
    const auto header = win::readDibHeader(format);
    if (!header)
        return nullptr;
    // A damaged chunk is a nil frame for the caller, not a line on the program's console.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    AVCodecID id = codecFor(header->biCompression);
    if (id == AV_CODEC_ID_NONE)
        id = codecFor(handler);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    if (!codec)
        return nullptr;
    auto pool = std::make_shared<PicturePool>();
    CodecContextPtr context = openContext(*codec, format, *pool, threads);
    if (!context)
        return nullptr;
    BsfContextPtr unpack = id == AV_CODEC_ID_MPEG4 ? unpacker(*context) : nullptr;
    std::vector<std::uint8_t> reopenFormat;
    if (needsFreshContext(*context))
        reopenFormat.assign(format.begin(), format.end());
    return std::unique_ptr<FfmpegDecoder>(new FfmpegDecoder(std::move(pool), std::move(context),
                                                            std::move(unpack), bitstreamOf(id),
                                                            output, std::move(reopenFormat)));
}

FfmpegDecoder::FfmpegDecoder(std::shared_ptr<PicturePool> pool, CodecContextPtr context,
                             BsfContextPtr unpack, Bitstream bitstream, const OutputFormat& output,
                             std::vector<std::uint8_t> reopenFormat)
    : m_pool(std::move(pool))
    , m_context(std::move(context))
    , m_unpack(std::move(unpack))
    , m_packet(makePacket())
    , m_unpacked(makePacket())
    , m_frame(makeFrame())
    , m_converter(std::make_shared<Converter>(output, defaultThreads(),
                                              threadsWhileDecoding(*m_context, defaultThreads())))
    , m_bitstream(bitstream)
    , m_reopenFormat(std::move(reopenFormat)) {}

FfmpegDecoder::~FfmpegDecoder() = default;

bool FfmpegDecoder::independentPictures() const {
    return isIntraCodec(m_context->codec_id);
}

bool FfmpegDecoder::reorders() const {
    const AVCodecDescriptor* d = avcodec_descriptor_get(m_context->codec_id);
    return !d || (d->props & AV_CODEC_PROP_REORDER);
}

int FfmpegDecoder::picturesInFlight() const {
    return m_context->active_thread_type & FF_THREAD_FRAME ? std::max(1, m_context->thread_count)
                                                           : 1;
}

void FfmpegDecoder::reset() {
    if (m_unpack)
        av_bsf_flush(m_unpack.get());
    CodecContextPtr fresh;
    if (!m_reopenFormat.empty())
        fresh = openContext(*m_context->codec, m_reopenFormat, *m_pool, m_context->thread_count);
    if (fresh)
        m_context = std::move(fresh);
    else
        avcodec_flush_buffers(m_context.get());
    m_draining = false;
    m_drained = false;
    m_palette.clear();
}

void FfmpegDecoder::attachPalette(AVPacket& packet, std::span<const std::uint8_t> format) {
    const auto header = win::readDibHeader(format);
    if (!header || header->biBitCount > 8)
        return;
    const auto table = win::dibColorTable(format);
    std::vector<std::uint8_t> palette(AVPALETTE_SIZE, 0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t argb = 0xFF000000u | std::uint32_t(table[i].rgbRed) << 16 |
                                   std::uint32_t(table[i].rgbGreen) << 8 | table[i].rgbBlue;
        std::memcpy(palette.data() + i * 4, &argb, 4);
    }
    if (palette == m_palette)
        return;
    std::uint8_t* side = av_packet_new_side_data(&packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
    if (!side)
        return;
    std::memcpy(side, palette.data(), AVPALETTE_SIZE);
    m_palette = std::move(palette);
}

bool FfmpegDecoder::send(LONG pos, std::span<const std::uint8_t> chunk,
                         std::span<const std::uint8_t> format, std::vector<DecodedPicture>& out) {
    if (m_draining || chunk.empty() || chunk.size() > static_cast<std::size_t>(INT32_MAX / 2))
        return false;
    if (m_bitstream == Bitstream::Hevc)
        chunk = chunk.first(firstAccessUnit(chunk, hevcLengthSize(*m_context)));
    av_packet_unref(m_packet.get());
    if (av_new_packet(m_packet.get(), static_cast<int>(chunk.size())) < 0)
        return false;
    std::memcpy(m_packet->data, chunk.data(), chunk.size());
    m_packet->pts = pos;
    m_packet->dts = pos;
    m_packet->flags = 0;
    attachPalette(*m_packet, format);
    if (!m_unpack)
        return decodePacket(m_packet.get(), out) >= 0;
    if (av_bsf_send_packet(m_unpack.get(), m_packet.get()) < 0)
        return false;
    int result = 0;
    int packets = 0;
    while (result >= 0 && av_bsf_receive_packet(m_unpack.get(), m_unpacked.get()) >= 0) {
        ++packets;
        if (m_unpacked->size != static_cast<int>(chunk.size()))
            m_unpacksSeen = true;
        result = decodePacket(m_unpacked.get(), out);
        av_packet_unref(m_unpacked.get());
    }
    if (packets != 1)
        m_unpacksSeen = true;
    return result >= 0;
}

int FfmpegDecoder::decodePacket(AVPacket* packet, std::vector<DecodedPicture>& out) {
    int result = avcodec_send_packet(m_context.get(), packet);
    if (result == AVERROR(EAGAIN)) {
        receive(out);
        result = avcodec_send_packet(m_context.get(), packet);
    }
    receive(out);
    return result;
}

bool FfmpegDecoder::drain(std::vector<DecodedPicture>& out) {
    if (m_drained)
        return false;
    if (!m_draining) {
        m_draining = true;
        if (m_unpack && av_bsf_send_packet(m_unpack.get(), nullptr) >= 0) {
            while (av_bsf_receive_packet(m_unpack.get(), m_unpacked.get()) >= 0) {
                decodePacket(m_unpacked.get(), out);
                av_packet_unref(m_unpacked.get());
            }
        }
        avcodec_send_packet(m_context.get(), nullptr);
    }
    if (receiveOne(out))
        return true;
    m_drained = true;
    return false;
}

void FfmpegDecoder::receive(std::vector<DecodedPicture>& out) {
    while (receiveOne(out)) {
    }
}

bool FfmpegDecoder::receiveOne(std::vector<DecodedPicture>& out) {
    while (avcodec_receive_frame(m_context.get(), m_frame.get()) >= 0) {
        FramePtr kept = makeFrame();
        if (!kept || av_frame_ref(kept.get(), m_frame.get()) < 0) {
            av_frame_unref(m_frame.get());
            continue;
        }
        av_frame_unref(m_frame.get());
        const std::int64_t pts =
            kept->pts != AV_NOPTS_VALUE ? kept->pts : kept->best_effort_timestamp;
        const LONG chunk = pts == AV_NOPTS_VALUE ? -1 : static_cast<LONG>(pts);
        out.push_back({chunk, std::make_shared<FfmpegPicture>(std::move(kept), m_converter)});
        return true;
    }
    return false;
}

} // namespace vfw::decode
