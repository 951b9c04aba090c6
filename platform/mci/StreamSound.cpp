// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/StreamSound.h"

#include "platform/vfw/decode/FfmpegPtr.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace mci {

namespace {

using vfw::decode::CodecContextPtr;
using vfw::decode::FramePtr;
using vfw::decode::PacketPtr;

// swr_free takes the pointer's address and nulls it, here only the parameter's copy.
struct SwrDeleter {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
struct ParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserDeleter>;

constexpr WORD waveFormatExtensible = 0xFFFE;
// The channels a source plays with as they are; more are mixed down to stereo.
constexpr int maxChannels = 8;
// What WAVE_FORMAT_EXTENSIBLE adds to WAVEFORMATEX: valid bits, the channel mask, and the
// sub-format, whose first two bytes are the format tag of the formats that have one.
constexpr std::size_t extensibleSize = 22;

// The codec of a wave format tag, as FFmpeg's RIFF reader chooses it: the tag, and for PCM the
// size of a sample's container.
AVCodecID codecOf(WORD tag, WORD bits) {
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(tables, tag);
    if (id == AV_CODEC_ID_PCM_S16LE) {
        switch (bits) {
        case 8:
            return AV_CODEC_ID_PCM_U8;
        case 16:
            return id;
        case 24:
            return AV_CODEC_ID_PCM_S24LE;
        case 32:
            return AV_CODEC_ID_PCM_S32LE;
        default:
            return AV_CODEC_ID_NONE;
        }
    }
    if (id == AV_CODEC_ID_PCM_F32LE) {
        switch (bits) {
        case 32:
            return id;
        case 64:
            return AV_CODEC_ID_PCM_F64LE;
        default:
            return AV_CODEC_ID_NONE;
        }
    }
    return id;
}

// Where decoding starts for a range whose first sound is in stream sample `from` (counted from
// the stream's first). A frame of most compressed formats leans on the ones before it: its
// transform overlaps the frame before's, and an MP3 frame takes its data from up to 511 bytes
// before it (the bit reservoir). A decoder started at the range's frame gives silence for the
// range's first 30 ms (up to 180 ms at 32 kbit/s), so decoding starts some packets ahead and what
// comes before the range is cut. A decoder started cold also drops the frames whose data it lacks
// and keeps only what follows their data, so the frame before the range's is whole once about twice
// the reservoir lies ahead of it (measured: 511 bytes fall short at 32 kbit/s). Codecs whose every
// sample stands alone (PCM, A-law, mu-law) start where they are.
LONG decodingStart(PAVISTREAM stream, AVCodecID codec, DWORD sampleSize, LONG from) {
    constexpr LONG ahead = 2 * 511;
    if (av_get_exact_bits_per_sample(codec) >= 8)
        return from;
    // A stream of samples of a fixed size (MP3 counted in bytes), whose frames the parser finds:
    // that much, and the largest MP3 frame (1441 bytes) twice.
    if (sampleSize > 0)
        return from - std::min<LONG>(from, static_cast<LONG>((ahead + 2 * 1441) / sampleSize + 1));
    LONG start = from;
    LONG bytes = 0;
    for (int packets = 0; start > 0 && (packets < 2 || bytes < ahead); ++packets) {
        --start;
        LONG size = 0;
        if (AVIStreamRead(stream, start, 1, nullptr, 0, &size, nullptr) != AVIERR_OK)
            return start + 1;
        // The frame just before the range's is the one that must be whole.
        if (packets > 0)
            bytes += std::max<LONG>(size, 0);
    }
    return start;
}

// How far into the sound a packet falls, in sample frames of the decoded sound from the time of
// the stream sample where decoding starts.
struct Timeline {
    __int128 scale = 1; // of the stream: a sample lasts scale / rate seconds
    __int128 rate = 1;
    __int128 pcmRate = 1;
    DWORD sampleSize = 0; // the stream's: 0 for a packet in each chunk
    LONG first = 0;       // where decoding starts

    // For a packet read from chunk `chunk` (its first sample), `bytes` into what decoding read
    // from `first` on.
    std::int64_t framesTo(LONG chunk, std::int64_t bytes) const {
        const __int128 frames = sampleSize > 0 ? bytes * scale * pcmRate / (rate * sampleSize)
                                               : (__int128{chunk} - first) * scale * pcmRate / rate;
        return static_cast<std::int64_t>(
            std::clamp<__int128>(frames, 0, std::numeric_limits<std::int64_t>::max()));
    }
};

class StreamSound final : public AudioSource {
public:
    // Plays from stream sample `timeline.first` on, `lead` sample frames late (negative: that
    // many early, so they are cut), `totalFrames` sample frames in all.
    StreamSound(PAVISTREAM stream, CodecContextPtr codec, ParserPtr parser, SwrPtr swr,
                const Timeline& timeline, std::int64_t lead, std::int64_t totalFrames)
        : m_stream(stream)
        , m_codec(std::move(codec))
        , m_parser(std::move(parser))
        , m_swr(std::move(swr))
        , m_channels(m_codec->ch_layout.nb_channels <= maxChannels ? m_codec->ch_layout.nb_channels
                                                                   : 2)
        , m_timeline(timeline)
        , m_next(timeline.first)
        , m_length(AVIStreamLength(stream))
        , m_skip(std::max<std::int64_t>(-lead, 0))
        , m_quiet(std::clamp<std::int64_t>(lead, 0, totalFrames))
        , m_left(totalFrames) {}

    int rate() const override { return m_codec->sample_rate; }
    int channels() const override { return m_channels; }
    bool exhausted() const override { return m_left == 0; }

    std::size_t read(std::span<float> samples) override {
        const auto outChannels = static_cast<std::size_t>(m_channels);
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(samples.size() / outChannels), m_left));
        // Silence until the stream's first sound.
        const auto quiet = static_cast<std::size_t>(
            std::min<std::int64_t>(m_quiet, static_cast<std::int64_t>(want)));
        m_quiet -= static_cast<std::int64_t>(quiet);
        const std::span rest = samples.subspan(quiet * outChannels, (want - quiet) * outChannels);
        while ((m_pending.size() - m_used) / outChannels < rest.size() / outChannels &&
               decodeMore()) {
        }
        const std::size_t available = (m_pending.size() - m_used) / outChannels;
        const std::size_t frames = std::min(rest.size() / outChannels, available);
        std::fill_n(samples.begin(), quiet * outChannels, 0.0f);
        std::copy_n(m_pending.begin() + static_cast<std::ptrdiff_t>(m_used), frames * outChannels,
                    rest.begin());
        m_used += frames * outChannels;
        if (m_used > (std::size_t{1} << 16)) {
            m_pending.erase(m_pending.begin(),
                            m_pending.begin() + static_cast<std::ptrdiff_t>(m_used));
            m_used = 0;
        }
        // What the stream no longer has is silence.
        std::fill(rest.begin() + static_cast<std::ptrdiff_t>(frames * outChannels), rest.end(),
                  0.0f);
        m_left -= static_cast<std::int64_t>(want);
        return want * outChannels;
    }

private:
    // Decodes the next stretch of the stream into m_pending; false at its end.
    bool decodeMore() {
        if (m_next >= m_length) {
            if (!m_drained) {
                m_drained = true;
                send(nullptr, 0);
                return true;
            }
            return false;
        }
        LONG bytes = 0;
        LONG count = 0;
        AVIStreamRead(m_stream, m_next, AVISTREAMREAD_CONVENIENT, nullptr, 0, &bytes, &count);
        if (count <= 0 || bytes <= 0) {
            m_next = m_length;
            return true;
        }
        m_chunk.resize(static_cast<std::size_t>(bytes) + AV_INPUT_BUFFER_PADDING_SIZE);
        if (AVIStreamRead(m_stream, m_next, count, m_chunk.data(), bytes, &bytes, &count) !=
                AVIERR_OK ||
            count <= 0) {
            m_next = m_length;
            return true;
        }
        m_sending = m_next;
        m_next += count;
        send(m_chunk.data(), bytes);
        return true;
    }

    // Sends `size` bytes at `data` to the decoder; null `data` ends the stream.
    void send(const std::uint8_t* data, int size) {
        const bool end = data == nullptr;
        if (!m_parser) {
            if (end)
                return decodePacket(nullptr);
            m_packet->data = const_cast<std::uint8_t*>(data);
            m_packet->size = size;
            m_packetAt = m_read;
            m_read += size;
            return decodePacket(m_packet.get());
        }
        // Byte streams (MP3, AC-3 ...) go through FFmpeg's parser, which finds the frames; at the
        // end it is asked until it has nothing more.
        while (size > 0 || end) {
            std::uint8_t* out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(m_parser.get(), m_codec.get(), &out, &outSize, data,
                                              size, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0 || (used == 0 && outSize == 0 && !end))
                break;
            if (!end) {
                data += used;
                size -= used;
                m_read += used;
            }
            if (outSize > 0) {
                // The parser hands a frame on once it has it whole, with whatever came before
                // its header (which the decoder refuses).
                m_packetAt = m_read - outSize;
                m_packet->data = out;
                m_packet->size = outSize;
                decodePacket(m_packet.get());
            } else if (end) {
                break;
            }
        }
        if (end)
            decodePacket(nullptr);
    }

    void decodePacket(const AVPacket* packet) {
        // A packet the decoder refuses is passed over and decoding goes on with the next. After an
        // accepted one all finished frames are fetched, which leaves the decoder ready for more
        // input.
        if (avcodec_send_packet(m_codec.get(), packet) < 0)
            return;
        while (avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
            convert(m_frame.get());
            av_frame_unref(m_frame.get());
        }
    }

    void convert(const AVFrame* frame) {
        const auto outChannels = static_cast<std::size_t>(m_channels);
        const int room = swr_get_out_samples(m_swr.get(), frame->nb_samples);
        if (room <= 0)
            return;
        const std::size_t at = m_pending.size();
        m_pending.resize(at + static_cast<std::size_t>(room) * outChannels);
        auto* out = reinterpret_cast<std::uint8_t*>(m_pending.data() + at);
        const int made =
            swr_convert(m_swr.get(), &out, room,
                        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        m_pending.resize(at + static_cast<std::size_t>(std::max(made, 0)) * outChannels);
        if (!m_placed && made > 0) {
            // The first sound decoded is that of its packet's time, which is later than where
            // decoding started when the decoder had to skip bytes or packets to find a frame it
            // could decode (a stream counted in bytes read from inside a frame).
            m_placed = true;
            m_skip -= m_timeline.framesTo(m_sending, m_packetAt);
            if (m_skip < 0) {
                const auto quiet = static_cast<std::size_t>(std::min(-m_skip, m_left));
                m_pending.insert(m_pending.begin() + static_cast<std::ptrdiff_t>(at),
                                 quiet * outChannels, 0.0f);
                m_skip = 0;
            }
        }
        // The stretch before the range's first frame is dropped.
        const auto drop = static_cast<std::size_t>(std::min<std::int64_t>(
            m_skip, static_cast<std::int64_t>(m_pending.size() - at) / outChannels));
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(at),
                        m_pending.begin() + static_cast<std::ptrdiff_t>(at + drop * outChannels));
        m_skip -= static_cast<std::int64_t>(drop);
    }

    PAVISTREAM m_stream;
    CodecContextPtr m_codec;
    ParserPtr m_parser;
    SwrPtr m_swr;
    int m_channels; // of the output
    PacketPtr m_packet = vfw::decode::makePacket();
    FramePtr m_frame = vfw::decode::makeFrame();
    Timeline m_timeline;
    LONG m_next;
    LONG m_length;
    LONG m_sending = 0;          // the chunk whose bytes are being decoded
    std::int64_t m_read = 0;     // bytes read from the decoding start on
    std::int64_t m_packetAt = 0; // where in those the packet being decoded starts
    bool m_placed = false;       // the first decoded sound has been placed
    std::int64_t m_skip;         // decoded sample frames still to be cut
    std::int64_t m_quiet;        // sample frames of silence still to come before the stream's sound
    std::int64_t m_left;         // sample frames still to be read
    bool m_drained = false;
    std::vector<std::uint8_t> m_chunk;
    std::vector<float> m_pending;
    std::size_t m_used = 0;
};

} // namespace

std::unique_ptr<AudioSource> openStreamSound(PAVISTREAM stream, Micros from, Micros duration) {
    LONG formatSize = 0;
    AVIStreamReadFormat(stream, 0, nullptr, &formatSize);
    if (formatSize < static_cast<LONG>(sizeof(PCMWAVEFORMAT)))
        return nullptr;
    std::vector<std::uint8_t> formatBytes(
        std::max<std::size_t>(static_cast<std::size_t>(formatSize), sizeof(WAVEFORMATEX)));
    if (AVIStreamReadFormat(stream, 0, formatBytes.data(), &formatSize) != AVIERR_OK)
        return nullptr;
    WAVEFORMATEX format{};
    std::memcpy(&format, formatBytes.data(), sizeof format);
    if (formatSize < static_cast<LONG>(sizeof(WAVEFORMATEX)))
        format.cbSize = 0;
    // What a sound server plays at most.
    if (format.nChannels == 0 || format.nChannels > 32 || format.nSamplesPerSec == 0 ||
        format.nSamplesPerSec > 768'000)
        return nullptr;

    // The bytes after WAVEFORMATEX: WAVE_FORMAT_EXTENSIBLE's own, then the codec's.
    const std::span<const std::uint8_t> after =
        std::span(formatBytes)
            .subspan(sizeof(WAVEFORMATEX))
            .first(std::min<std::size_t>(format.cbSize, formatBytes.size() - sizeof(WAVEFORMATEX)));
    WORD tag = format.wFormatTag;
    std::span<const std::uint8_t> extra = after;
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, format.nChannels);
    if (tag == waveFormatExtensible) {
        if (after.size() < extensibleSize)
            return nullptr;
        std::uint32_t mask = 0;
        std::memcpy(&mask, after.data() + 2, sizeof mask);
        std::memcpy(&tag, after.data() + 6, sizeof tag);
        extra = after.subspan(extensibleSize);
        // The speakers, when the mask names one for each channel.
        if (std::popcount(mask) == format.nChannels) {
            av_channel_layout_uninit(&layout);
            av_channel_layout_from_mask(&layout, mask);
        }
    }

    const AVCodec* decoder = avcodec_find_decoder(codecOf(tag, format.wBitsPerSample));
    if (!decoder)
        return nullptr;
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return nullptr;
    codec->sample_rate = static_cast<int>(format.nSamplesPerSec);
    av_channel_layout_copy(&codec->ch_layout, &layout);
    codec->block_align = format.nBlockAlign;
    codec->bit_rate = static_cast<std::int64_t>(format.nAvgBytesPerSec) * 8;
    codec->bits_per_coded_sample = format.wBitsPerSample;
    if (!extra.empty()) {
        codec->extradata =
            static_cast<std::uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!codec->extradata)
            return nullptr;
        std::memcpy(codec->extradata, extra.data(), extra.size());
        codec->extradata_size = static_cast<int>(extra.size());
    }
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0 || codec->sample_rate <= 0 ||
        codec->ch_layout.nb_channels <= 0)
        return nullptr;

    // The server gets the source's rate and channels (mono as mono), as 32-bit float, so that
    // nothing of a 24-bit source is lost; more channels than a desktop's speakers are mixed down.
    SwrContext* swrRaw = nullptr;
    AVChannelLayout out{};
    if (codec->ch_layout.nb_channels <= maxChannels)
        av_channel_layout_copy(&out, &codec->ch_layout);
    else
        out = AV_CHANNEL_LAYOUT_STEREO;
    const int made =
        swr_alloc_set_opts2(&swrRaw, &out, AV_SAMPLE_FMT_FLT, codec->sample_rate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    av_channel_layout_uninit(&layout);
    if (made < 0)
        return nullptr;
    SwrPtr swr(swrRaw);
    if (swr_init(swr.get()) < 0)
        return nullptr;
    // AAC with its configuration in the format is stored frame by frame, without the ADTS
    // headers that its parser looks for (and finds none of).
    ParserPtr parser(
        decoder->id == AV_CODEC_ID_AAC && !extra.empty() ? nullptr : av_parser_init(decoder->id));

    // The stream's sample s plays from (dwStart + s) * dwScale / dwRate seconds. In 128 bits, and
    // kept to what the stream and the clock can hold: a stream's numbers are the file's.
    AVISTREAMINFO info{};
    AVIStreamInfo(stream, &info, sizeof info);
    const __int128 scale = info.dwScale ? info.dwScale : 1;
    const __int128 rate = info.dwRate ? info.dwRate : 1;
    const __int128 pcmRate = codec->sample_rate;
    const auto fit = [](__int128 value, __int128 low, __int128 high) {
        return static_cast<std::int64_t>(std::clamp(value, low, high));
    };
    constexpr __int128 longest = std::numeric_limits<std::int64_t>::max();
    const __int128 firstWanted = static_cast<__int128>(from.count()) * rate / (scale * 1'000'000);
    // Past the stream's last sample there is nothing to decode: the range is silent.
    const std::int64_t first =
        fit(std::max<__int128>(firstWanted, info.dwStart), 0, __int128{info.dwStart} + 0x7FFFFFFF);
    const LONG sample = decodingStart(stream, codec->codec_id, info.dwSampleSize,
                                      static_cast<LONG>(first - info.dwStart));
    const Timeline timeline{scale, rate, pcmRate, info.dwSampleSize, sample};
    const std::int64_t total = fit(duration.count() * pcmRate / 1'000'000, 0, longest);
    // From the range's start to the first decoded sound: cut when before, silence when after.
    const __int128 firstTime = (__int128{info.dwStart} + sample) * scale * 1'000'000 / rate;
    const std::int64_t lead =
        fit((firstTime - from.count()) * pcmRate / 1'000'000, -longest, longest);
    return std::make_unique<StreamSound>(stream, std::move(codec), std::move(parser),
                                         std::move(swr), timeline, lead, total);
}

} // namespace mci
