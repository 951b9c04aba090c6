// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/Converter.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>

namespace vfw::decode {

namespace {

// The widest block FFmpeg's converters write at once.
constexpr int blockPixels = 64;

void setColourDetails(SwsContext& context, const AVFrame& frame) {
    int* inverse = nullptr;
    int* table = nullptr;
    int srcFull = 0, dstFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(&context, &inverse, &srcFull, &table, &dstFull, &brightness,
                                 &contrast, &saturation) < 0)
        return; // RGB sources have no matrix
    if (frame.color_range != AVCOL_RANGE_UNSPECIFIED)
        srcFull = frame.color_range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(&context, sws_getCoefficients(frame.colorspace), srcFull, table,
                             dstFull, brightness, contrast, saturation);
}

// A frame like `like` (format, size, colour details) whose every byte is noise: no two
// neighbouring pixels alike, so that a converter writing one row's pixels over another's shows.
FramePtr noiseLike(const AVFrame& like) {
    FramePtr noise = makeFrame();
    if (!noise)
        return nullptr;
    noise->format = like.format;
    noise->width = like.width;
    noise->height = like.height;
    noise->colorspace = like.colorspace;
    noise->color_range = like.color_range;
    if (av_frame_get_buffer(noise.get(), 0) < 0)
        return nullptr;
    // Eight bytes a step: the frame is made for every new layout of a stream.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (AVBufferRef* buffer : noise->buf) {
        if (!buffer)
            continue;
        for (std::size_t i = 0; i < buffer->size; i += sizeof state) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(buffer->data + i, &state, std::min(sizeof state, buffer->size - i));
        }
    }
    return noise;
}

// How many bytes `a` and `b` have alike from their start, up to `count`: compared a block at a
// time, most rows being alike to their end.
std::size_t sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    constexpr std::size_t block = 256;
    std::size_t at = 0;
    while (at + block <= count && std::memcmp(a + at, b + at, block) == 0)
        at += block;
    while (at < count && a[at] == b[at])
        ++at;
    return at;
}

} // namespace

Converter::Converter(const OutputFormat& output, int threads, int whileDecoding)
    : m_output(output)
    , m_threads{whileDecoding, threads} {}

bool Converter::convert(const AVFrame& frame, std::uint8_t* bits, bool decoding) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (frame.width != m_width || frame.height != m_height || format != m_format ||
        frame.colorspace != m_space || frame.color_range != m_range) {
        for (auto& scaler : m_scalers)
            scaler = {};
        m_width = frame.width;
        m_height = frame.height;
        m_format = format;
        m_space = frame.colorspace;
        m_range = frame.color_range;
    }
    // Scalers of equal threads are one.
    const std::size_t use = !decoding && m_threads[1] != m_threads[0] ? 1 : 0;
    Scaler& scaler = m_scalers[use];
    if (!scaler.context) {
        scaler.context.reset(makeContext(frame, m_output.width, m_threads[use]));
        if (!scaler.context)
            return false;
        setColourDetails(*scaler.context, frame);
        // Slice threads split the rows and convert each as one thread does: what the other
        // scaler of these frames found holds for this one.
        const Scaler& other = m_scalers[1 - use];
        if (other.context)
            follow(scaler, other, frame);
        else
            probe(scaler, frame);
    }
    if (scaler.inPlacePixels == 0)
        return convertRoomy(*scaler.context, frame, bits);
    return convertInPlace(scaler, frame, bits) &&
           (scaler.inPlacePixels == m_output.width || convertStrip(scaler, frame, bits));
}

AVPixelFormat Converter::targetFormat() const {
    return m_output.bitCount == 32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
}

// A context like sws_getContext's for `frame`, with slice threads as FFmpeg's scale filter starts
// them, into rows of `width` pixels: the output's, or a strip at their right of as many of the
// frame's.
SwsContext* Converter::makeContext(const AVFrame& frame, int width, int threads) const {
    SwsContextPtr context(sws_alloc_context());
    if (!context)
        return nullptr;
    SwsContext* c = context.get();
    if (av_opt_set_int(c, "srcw", frame.width - (m_output.width - width), 0) < 0 ||
        av_opt_set_int(c, "srch", frame.height, 0) < 0 ||
        av_opt_set_int(c, "src_format", frame.format, 0) < 0 ||
        av_opt_set_int(c, "dstw", width, 0) < 0 ||
        av_opt_set_int(c, "dsth", m_output.height, 0) < 0 ||
        av_opt_set_int(c, "dst_format", targetFormat(), 0) < 0 ||
        av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) < 0 ||
        av_opt_set_int(c, "threads", threads, 0) < 0 || sws_init_context(c, nullptr, nullptr) < 0)
        return nullptr;
    return context.release();
}

// Converts `frame` into rows of packed pixels from `first` on, `stride` bytes apart (negative:
// bottom-up), with the context's slice threads.
bool Converter::scale(SwsContext& context, const AVFrame& frame, std::uint8_t* first, int stride) {
    if (!m_target)
        m_target = makeFrame();
    if (!m_target)
        return false;
    av_frame_unref(m_target.get());
    // The rows stay ours: the frame refers to them through a buffer that frees nothing.
    m_target->buf[0] = av_buffer_create(
        first, 1, [](void*, std::uint8_t*) {}, nullptr, 0);
    if (!m_target->buf[0])
        return false;
    m_target->data[0] = first;
    m_target->linesize[0] = stride;
    m_target->width = m_output.width;
    m_target->height = m_output.height;
    m_target->format = targetFormat();
    const int result = sws_scale_frame(&context, m_target.get(), &frame);
    av_frame_unref(m_target.get());
    return result >= 0;
}

int Converter::roomyRowBytes(int width) const {
    return (width / blockPixels + 1) * blockPixels * (m_output.bitCount / 8);
}

// Straight into the output's rows: bottom-up ones from the last row, stepping backwards.
bool Converter::convertInPlace(Scaler& scaler, const AVFrame& frame, std::uint8_t* bits) {
    const auto rowBytes = static_cast<int>(m_output.rowBytes());
    return scale(*scaler.context, frame, bits + m_output.rowOffset(0),
                 m_output.topDown ? rowBytes : -rowBytes);
}

// The strip's rows with room, their pixels from inPlacePixels on copied over the output's.
bool Converter::convertStrip(Scaler& scaler, const AVFrame& frame, std::uint8_t* bits) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    const std::uint8_t* planes[4] = {};
    for (int i = 0; i < desc->nb_components; ++i) {
        const AVComponentDescriptor& comp = desc->comp[i];
        const int shift = i == 1 || i == 2 ? desc->log2_chroma_w : 0;
        planes[comp.plane] = frame.data[comp.plane] + (scaler.stripFrom >> shift) * comp.step;
    }
    const int width = m_output.width - scaler.stripFrom;
    const int roomy = roomyRowBytes(width);
    const auto height = static_cast<std::size_t>(m_output.height);
    m_rows.resize(static_cast<std::size_t>(roomy) * height);
    std::uint8_t* dst[4] = {m_rows.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {roomy, 0, 0, 0};
    if (sws_scale(scaler.strip.get(), planes, frame.linesize, 0, frame.height, dst, dstStride) < 0)
        return false;
    const std::size_t pixelBytes = m_output.bitCount / 8;
    const std::size_t skip = static_cast<std::size_t>(scaler.inPlacePixels - scaler.stripFrom);
    const std::size_t tail = static_cast<std::size_t>(m_output.width - scaler.inPlacePixels);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(bits + m_output.rowOffset(y) +
                        static_cast<std::size_t>(scaler.inPlacePixels) * pixelBytes,
                    m_rows.data() + static_cast<std::size_t>(roomy) * y + skip * pixelBytes,
                    tail * pixelBytes);
    return true;
}

// FFmpeg's converters may write whole blocks of pixels, past a row's last pixel up to the end of
// its block, or leave a row's last pixels to a stride with room for them, where a DIB row ends at
// the next four bytes: rows with a block of room are converted and copied.
bool Converter::convertRoomy(SwsContext& context, const AVFrame& frame, std::uint8_t* bits) {
    const auto height = static_cast<std::size_t>(m_output.height);
    const int roomy = roomyRowBytes(m_output.width);
    m_rows.resize(static_cast<std::size_t>(roomy) * height);
    if (!scale(context, frame, m_rows.data(), roomy))
        return false;
    const auto used = static_cast<std::size_t>(m_output.width * (m_output.bitCount / 8));
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(bits + m_output.rowOffset(y),
                    m_rows.data() + static_cast<std::size_t>(roomy) * y, used);
    return true;
}

void Converter::follow(Scaler& scaler, const Scaler& probed, const AVFrame& frame) {
    scaler.inPlacePixels = probed.inPlacePixels;
    scaler.stripFrom = probed.stripFrom;
    if (!probed.strip)
        return;
    scaler.strip.reset(makeContext(frame, m_output.width - scaler.stripFrom, 1));
    if (scaler.strip) {
        setColourDetails(*scaler.strip, frame);
        return;
    }
    scaler.inPlacePixels = 0;
    scaler.stripFrom = 0;
}

// Rows of whole blocks always take the output in place. Any other width is tried once per context
// on a frame of noise, against rows with room: in place (with a block of room after the image,
// which must stay untouched), the pixels every row gets right from its start; and when that is
// not all, a strip at the right of the rows, whose pixels past those must all be right too.
void Converter::probe(Scaler& scaler, const AVFrame& frame) {
    scaler.inPlacePixels = m_output.width;
    if (m_output.width % blockPixels == 0)
        return;
    scaler.inPlacePixels = 0;
    const FramePtr noise = noiseLike(frame);
    if (!noise)
        return;
    const std::size_t image = m_output.imageBytes();
    const std::size_t room = std::size_t{blockPixels} * 4;
    constexpr std::uint8_t untouched = 0xA5;
    std::vector<std::uint8_t> reference(image);
    std::vector<std::uint8_t> out(image + room, untouched);
    if (!convertRoomy(*scaler.context, *noise, reference.data()) ||
        !convertInPlace(scaler, *noise, out.data()))
        return;
    if (std::any_of(out.begin() + static_cast<std::ptrdiff_t>(image), out.end(),
                    [](std::uint8_t b) { return b != untouched; }))
        return;
    const std::size_t pixelBytes = m_output.bitCount / 8;
    const std::size_t used = static_cast<std::size_t>(m_output.width) * pixelBytes;
    std::size_t right = used;
    for (std::size_t at = 0; at < image; at += m_output.rowBytes())
        right = std::min(right, sameBytes(out.data() + at, reference.data() + at, used));
    const auto pixels = static_cast<int>(right / pixelBytes);
    if (pixels == m_output.width) {
        scaler.inPlacePixels = pixels;
        return;
    }
    // The strip starts a block before the first pixel left out, on a whole chroma sample, so that
    // its left edge is far from the pixels it gives. Planar formats of whole bytes only, at the
    // frame's own size.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!desc || frame.width != m_output.width || frame.height != m_output.height ||
        (desc->flags &
         (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) ||
        pixels < 2 * blockPixels)
        return;
    const int chroma = 1 << desc->log2_chroma_w;
    scaler.stripFrom = (pixels - blockPixels) / chroma * chroma;
    scaler.strip.reset(makeContext(frame, m_output.width - scaler.stripFrom, 1));
    if (!scaler.strip) {
        scaler.stripFrom = 0;
        return;
    }
    setColourDetails(*scaler.strip, frame);
    scaler.inPlacePixels = pixels;
    std::fill(out.begin(), out.end(), untouched);
    if (convertStrip(scaler, *noise, out.data())) {
        bool agrees = true;
        const std::size_t from = static_cast<std::size_t>(pixels) * pixelBytes;
        for (std::size_t at = 0; at < image && agrees; at += m_output.rowBytes())
            agrees = std::equal(out.begin() + static_cast<std::ptrdiff_t>(at + from),
                                out.begin() + static_cast<std::ptrdiff_t>(at + used),
                                reference.begin() + static_cast<std::ptrdiff_t>(at + from));
        if (agrees)
            return;
    }
    scaler.inPlacePixels = 0;
    scaler.strip.reset();
    scaler.stripFrom = 0;
}

} // namespace vfw::decode
