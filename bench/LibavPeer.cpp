// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/LibavPeer.h"

#include "bench/Timing.h"
#include "platform/vfw/decode/FfmpegPtr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <stdexcept>

namespace bench {

namespace {

// Runs libavformat, libavcodec and libswscale inside the benchmark process, as the peer that opens
// and seeks. The timed open and the frame extractor share one helper, which opens the input, reads
// its stream info and throws if either fails. The extractor keeps its demuxer, decoder, scaler,
// frame, packet and pixel buffer between requests. Each request seeks, flushes the decoder, feeds
// packets until the wanted frame comes out, and converts that frame alone.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

FormatPtr openInput(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("libavformat cannot open " + path);
    // Owned from here on, so the throw below closes the input; a failed avformat_open_input leaves
    // nothing to close.
    FormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        throw std::runtime_error("libavformat finds no stream info in " + path);
    return format;
}

} // namespace

LibavOpen libavOpen(const std::string& path) {
    LibavOpen result;
    const auto start = Clock::now();
    const FormatPtr format = openInput(path);
    result.seconds = secondsSince(start);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        result.indexEntries += avformat_index_get_entries_count(format->streams[i]);
    return result;
}

struct LibavFrameExtractor::State {
    FormatPtr format;
    vfw::decode::CodecContextPtr codec;
    vfw::decode::FramePtr frame = vfw::decode::makeFrame();
    vfw::decode::PacketPtr packet = vfw::decode::makePacket();
    vfw::decode::SwsContextPtr scaler;
    int stream = -1;
    std::vector<std::uint8_t> bgr;

    void convert() {
        const int w = frame->width;
        const int h = frame->height;
        // sws_getCachedContext returns the old context if the size and format still match, or
        // frees it and makes a new one. The pointer therefore has to be released first, or it
        // could be freed twice.
        scaler.reset(
            sws_getCachedContext(scaler.release(), w, h, static_cast<AVPixelFormat>(frame->format),
                                 w, h, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!scaler)
            throw std::runtime_error("libswscale cannot convert the frame");
        // Rows carry no padding: a frame of 1920x1080 has a stride of 5760 bytes and takes
        // 6,220,800.
        bgr.resize(static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(h));
        std::uint8_t* planes[1] = {bgr.data()};
        const int strides[1] = {w * 3};
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, h, planes, strides);
    }
};

LibavFrameExtractor::LibavFrameExtractor(const std::string& path, int threads)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.format = openInput(path);
    const AVCodec* decoder = nullptr;
    s.stream = av_find_best_stream(s.format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s.stream < 0 || decoder == nullptr)
        throw std::runtime_error("libavformat finds no decodable video in " + path);
    s.codec.reset(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(s.codec.get(), s.format->streams[s.stream]->codecpar);
    // Has to be set before avcodec_open2, which sets up the decoder's threads.
    s.codec->thread_count = threads;
    if (avcodec_open2(s.codec.get(), decoder, nullptr) < 0)
        throw std::runtime_error("libavcodec cannot open the decoder of " + path);
}

LibavFrameExtractor::~LibavFrameExtractor() = default;

const std::vector<std::uint8_t>& LibavFrameExtractor::frameAt(std::int64_t n) {
    State& s = *m_state;
    // AVI's video time base is one frame, so a frame number is a timestamp.
    if (av_seek_frame(s.format.get(), s.stream, n, AVSEEK_FLAG_BACKWARD) < 0)
        throw std::runtime_error("libavformat cannot seek to frame " + std::to_string(n));
    // Frames left from the previous request would otherwise be counted as if they followed this
    // seek. The flush also ends the draining state of a request that ran to the end of the file.
    avcodec_flush_buffers(s.codec.get());

    std::int64_t next = -1; // display number of the next frame the decoder gives
    bool draining = false;
    for (;;) {
        if (!draining) {
            if (av_read_frame(s.format.get(), s.packet.get()) < 0) {
                // The null packet makes the decoder hand out its delayed frames and then
                // AVERROR_EOF; from here on nothing more is read.
                draining = true;
                avcodec_send_packet(s.codec.get(), nullptr);
            } else if (s.packet->stream_index != s.stream) {
                av_packet_unref(s.packet.get());
                continue;
            } else {
                // The first packet after the seek numbers the first frame out. If a seek to 130
                // lands on dts 120, ten frames are decoded and dropped, and the eleventh is
                // returned.
                if (next < 0)
                    next = s.packet->dts;
                avcodec_send_packet(s.codec.get(), s.packet.get());
                av_packet_unref(s.packet.get());
            }
        }
        for (;;) {
            const int got = avcodec_receive_frame(s.codec.get(), s.frame.get());
            if (got == AVERROR_EOF)
                throw std::runtime_error("libavcodec ends before frame " + std::to_string(n));
            // Usually AVERROR(EAGAIN): the decoder has no frame ready and needs another packet.
            if (got < 0)
                break;
            if (next++ == n) {
                s.convert();
                av_frame_unref(s.frame.get());
                return s.bgr;
            }
            av_frame_unref(s.frame.get());
        }
    }
}

} // namespace bench
