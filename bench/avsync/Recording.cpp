// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/Recording.h"

#include "bench/avsync/Pattern.h"
#include "platform/vfw/decode/FfmpegPtr.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace avsync {

namespace {

// The mean brightness of a square of `size` around (x, y) of the capture.
double meanAround(const unsigned char* luma, int stride, int x, int y, int size) {
    double sum = 0;
    // The halves are whole numbers, so `size` must be even for the count of pixels to match the
    // divisor: 8 runs from -4 to 3 and sums 64 pixels. The caller keeps the square inside the
    // capture, as nothing is checked here.
    for (int dy = -size / 2; dy < size / 2; ++dy)
        for (int dx = -size / 2; dx < size / 2; ++dx)
            sum += luma[(y + dy) * stride + x + dx];
    return sum / (size * size);
}

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using vfw::decode::CodecContextPtr;

// Gives a decoder opened with the stream's own parameters, or null when there is no such decoder
// or any step of the setup fails.
CodecContextPtr openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

} // namespace

Capture readCapture(const unsigned char* luma, int stride) {
    Capture capture;
    double flash = 0;
    int count = 0;
    // Every second pixel of every second row is enough for a mean, at a quarter of the reads.
    for (int y = captureMiddleY + flashTop; y < captureMiddleY + flashBottom; y += 2)
        for (int x = captureMiddleX + flashLeft; x < captureMiddleX + flashRight; x += 2) {
            flash += luma[y * stride + x];
            ++count;
        }
    // Set before the number is read, so a capture whose band cannot be read still tells whether it
    // is a flash.
    capture.flash = flash / count > 170;
    int frame = 0;
    // Each bit is a column of two blocks, the upper light for 1 and the lower light for 0, with
    // the lowest bit leftmost. Bits 0 and 2 set give 1 + 4 = 5.
    for (int bit = 0; bit < codeBits; ++bit) {
        const int x = captureMiddleX + codeLeft + bit * codeBlock + codeBlock / 2;
        const int y = captureMiddleY + codeTop + codeBlock / 2;
        // The square is half a block wide and centred, which keeps blurred block edges out of the
        // mean. Means of 200 and 40 are accepted; 140 and 20 differ enough, but the lighter is
        // under 150, so the whole number is left empty.
        const double set = meanAround(luma, stride, x, y, codeBlock / 2);
        const double clear = meanAround(luma, stride, x, y + codeBlock, codeBlock / 2);
        // A bit is read only where one block is clearly light and its partner clearly dark.
        if (std::abs(set - clear) < 100 || std::max(set, clear) < 150)
            return capture;
        if (set > clear)
            frame |= 1 << bit;
    }
    capture.frame = frame;
    return capture;
}

// Opens the file, checks that it has both streams in a usable form, decodes it to the end in one
// pass and sorts the results by time. Each failure sets `why` and returns before any recording is
// handed out.
std::optional<Recording> readRecording(const std::string& path, std::string& why) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        why = "cannot open " + path;
        return std::nullopt;
    }
    // Owns the context from here on, so each later return closes the file.
    const std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        why = "cannot read the streams of " + path;
        return std::nullopt;
    }
    const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video < 0 || audio < 0) {
        why = path + " lacks a picture or a sound stream";
        return std::nullopt;
    }
    const AVStream* videoStream = format->streams[video];
    const AVStream* audioStream = format->streams[audio];
    // readCapture indexes the rows without checking bounds, so a smaller picture must be refused
    // before decoding.
    if (videoStream->codecpar->width < captureWidth ||
        videoStream->codecpar->height < captureHeight) {
        why = "the recorded area is smaller than " + std::to_string(captureWidth) + " x " +
              std::to_string(captureHeight);
        return std::nullopt;
    }
    const CodecContextPtr pictures = openDecoder(videoStream);
    const CodecContextPtr sound = openDecoder(audioStream);
    if (!pictures || !sound) {
        why = "no decoder for the recording's streams";
        return std::nullopt;
    }
    Recording recording;
    recording.rate = sound->sample_rate;
    // One frame and one packet serve the whole file; avcodec_receive_frame drops the frame's
    // former contents itself.
    const vfw::decode::FramePtr frame(av_frame_alloc());
    const vfw::decode::PacketPtr packet(av_packet_alloc());
    const auto seconds = [](int64_t pts, AVRational base) {
        return pts * av_q2d(base);
    };
    // Takes every frame the decoder has ready, as one packet may yield none or several. Both
    // decoders share it, and the decoder's address tells pictures from sound.
    const auto drain = [&](AVCodecContext* decoder, const AVStream* stream) {
        while (avcodec_receive_frame(decoder, frame.get()) == 0) {
            const int64_t pts =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : 0;
            const double time = seconds(pts, stream->time_base);
            if (decoder == pictures.get()) {
                // The first plane is the brightness for grey and YUV alike, so neither needs
                // converting.
                Capture capture = readCapture(frame->data[0], frame->linesize[0]);
                capture.time = time;
                recording.captures.push_back(capture);
                continue;
            }
            SoundBlock block{time, std::vector<float>(static_cast<std::size_t>(frame->nb_samples))};
            const int channels = decoder->ch_layout.nb_channels;
            // Planar sound has a plane for each channel, while packed sound interleaves them in
            // the first: in stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
            const bool planar = decoder->sample_fmt == AV_SAMPLE_FMT_S16P;
            for (int i = 0; i < frame->nb_samples; ++i) {
                float loudest = 0;
                for (int c = 0; c < channels; ++c) {
                    const auto* samples =
                        reinterpret_cast<const int16_t*>(frame->extended_data[planar ? c : 0]);
                    const int16_t s = planar ? samples[i] : samples[i * channels + c];
                    // Made a float before its sign is dropped, so that -32768 gives exactly 1.0;
                    // -16384 gives 0.5.
                    loudest = std::max(loudest, std::abs(static_cast<float>(s)) / 32768.0f);
                }
                block.level[static_cast<std::size_t>(i)] = loudest;
            }
            recording.sound.push_back(std::move(block));
        }
    };
    // Must come before the first drain, which reads the samples as int16_t without looking
    // further.
    if (sound->sample_fmt != AV_SAMPLE_FMT_S16 && sound->sample_fmt != AV_SAMPLE_FMT_S16P) {
        why = "the recorded sound is not 16-bit";
        return std::nullopt;
    }
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets of any other stream get no decoder and are dropped.
        AVCodecContext* decoder = packet->stream_index == video   ? pictures.get()
                                  : packet->stream_index == audio ? sound.get()
                                                                  : nullptr;
        if (decoder && avcodec_send_packet(decoder, packet.get()) == 0)
            drain(decoder, format->streams[packet->stream_index]);
        // Needed for skipped packets too, since av_read_frame hands over a new reference each
        // time.
        av_packet_unref(packet.get());
    }
    // A null packet marks the end of the stream and makes a decoder give up the frames it still
    // holds; without it the last ones could be lost.
    for (AVCodecContext* decoder : {pictures.get(), sound.get()}) {
        avcodec_send_packet(decoder, nullptr);
        drain(decoder, decoder == pictures.get() ? videoStream : audioStream);
    }
    // Serves both lists: captures are compared by `time`, sound blocks, which have no such member,
    // by `start`.
    const auto byTime = [](const auto& a, const auto& b) {
        if constexpr (requires { a.time; })
            return a.time < b.time;
        else
            return a.start < b.start;
    };
    // Stable, so captures with equal times stay in the order they were decoded.
    std::stable_sort(recording.captures.begin(), recording.captures.end(), byTime);
    std::stable_sort(recording.sound.begin(), recording.sound.end(), byTime);
    return recording;
}

} // namespace avsync
