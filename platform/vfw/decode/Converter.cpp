#include "platform/vfw/decode/Converter.h"

extern "C" {
#include <libavutil/opt.h>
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
    std::uint32_t state = 0x9E3779B9u;
    for (AVBufferRef* buffer : noise->buf) {
        if (!buffer)
            continue;
        for (std::size_t i = 0; i < buffer->size; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            buffer->data[i] = static_cast<std::uint8_t>(state);
        }
    }
    return noise;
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
        scaler.context.reset(makeContext(frame, m_threads[use]));
        if (!scaler.context)
            return false;
        setColourDetails(*scaler.context, frame);
        scaler.inPlace = writesInPlace(*scaler.context, frame);
    }
    // The output in place, bottom-up: start at the last row and step backwards.
    if (scaler.inPlace) {
        const auto rowBytes = static_cast<int>(m_output.rowBytes());
        return scale(*scaler.context, frame,
                     bits + m_output.imageBytes() - static_cast<std::size_t>(rowBytes), -rowBytes);
    }
    return convertRoomy(*scaler.context, frame, bits);
}

AVPixelFormat Converter::targetFormat() const {
    return m_output.bitCount == 32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
}

// A context like sws_getContext's for `frame`, with slice threads as FFmpeg's scale filter starts
// them.
SwsContext* Converter::makeContext(const AVFrame& frame, int threads) const {
    SwsContextPtr context(sws_alloc_context());
    if (!context)
        return nullptr;
    SwsContext* c = context.get();
    if (av_opt_set_int(c, "srcw", frame.width, 0) < 0 ||
        av_opt_set_int(c, "srch", frame.height, 0) < 0 ||
        av_opt_set_int(c, "src_format", frame.format, 0) < 0 ||
        av_opt_set_int(c, "dstw", m_output.width, 0) < 0 ||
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

// FFmpeg's converters may write whole blocks of pixels, past a row's last pixel up to the end of
// its block, or leave a row's last pixels to a stride with room for them, where a DIB row ends at
// the next four bytes: rows with a block of room are converted and copied.
bool Converter::convertRoomy(SwsContext& context, const AVFrame& frame, std::uint8_t* bits) {
    const auto rowBytes = m_output.rowBytes();
    const auto height = static_cast<std::size_t>(m_output.height);
    const int pixelBytes = m_output.bitCount / 8;
    const int roomy = (m_output.width / blockPixels + 1) * blockPixels * pixelBytes;
    m_rows.resize(static_cast<std::size_t>(roomy) * height);
    if (!scale(context, frame, m_rows.data(), roomy))
        return false;
    const auto used = static_cast<std::size_t>(m_output.width * pixelBytes);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(bits + rowBytes * (height - 1 - y),
                    m_rows.data() + static_cast<std::size_t>(roomy) * y, used);
    return true;
}

// Rows of whole blocks always take the output in place. Any other width is tried once per context
// on a frame of noise: in place (with a block of room after the image, which must stay untouched)
// and with room, and the two must agree on every pixel.
bool Converter::writesInPlace(SwsContext& context, const AVFrame& frame) {
    if (m_output.width % blockPixels == 0)
        return true;
    const FramePtr noise = noiseLike(frame);
    if (!noise)
        return false;
    const std::size_t image = m_output.imageBytes();
    const std::size_t room = std::size_t{blockPixels} * 4;
    constexpr std::uint8_t untouched = 0xA5;
    std::vector<std::uint8_t> inPlace(image + room, untouched);
    std::vector<std::uint8_t> roomy(image);
    const auto rowBytes = static_cast<int>(m_output.rowBytes());
    if (!scale(context, *noise, inPlace.data() + image - static_cast<std::size_t>(rowBytes),
               -rowBytes) ||
        !convertRoomy(context, *noise, roomy.data()))
        return false;
    if (std::any_of(inPlace.begin() + static_cast<std::ptrdiff_t>(image), inPlace.end(),
                    [](std::uint8_t b) { return b != untouched; }))
        return false;
    const auto used = static_cast<std::size_t>(m_output.width * (m_output.bitCount / 8));
    for (std::size_t at = 0; at < image; at += m_output.rowBytes())
        if (std::memcmp(inPlace.data() + at, roomy.data() + at, used) != 0)
            return false;
    return true;
}

} // namespace vfw::decode
