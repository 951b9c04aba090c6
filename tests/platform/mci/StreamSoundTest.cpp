// SPDX-License-Identifier: GPL-3.0-or-later
// The decoded sound of a range, against FFmpeg's decoding of the whole stream.
#include "platform/mci/StreamSound.h"

#include "tests/support/FfmpegReference.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestNames.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace mcitest {
namespace {

// The first audio stream as FFmpeg decodes it from the start, at its own rate and channels.
std::vector<float> ffmpegPcm(const std::string& path, int channels) {
    const auto result =
        testsupport::runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map",
                                 "0:a:0", "-ac", std::to_string(channels), "-f", "f32le", "-"});
    std::vector<float> samples(result.exitCode == 0 ? result.output.size() / sizeof(float) : 0);
    std::memcpy(samples.data(), result.output.data(), samples.size() * sizeof(float));
    return samples;
}

struct StreamCase {
    std::string movie; // 25 frames per second
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.movie;
}

class MciStreamSound : public ::testing::TestWithParam<StreamCase> {};

// The sample frames of `audio`'s sound from frame `from` of a 25 fps movie on, up to the last that
// differs from `reference` there (0: none does).
std::size_t differingFrames(PAVISTREAM audio, int from, const std::vector<float>& reference) {
    const auto sound =
        mci::openStreamSound(audio, mci::Micros(from * 40'000LL), mci::Micros(300'000));
    if (!sound)
        return std::size_t(-1);
    const auto channels = static_cast<std::size_t>(sound->channels());
    std::vector<float> samples(channels * static_cast<std::size_t>(sound->rate()) * 3 / 10);
    if (sound->read(samples) != samples.size())
        return std::size_t(-1);
    const std::size_t at = static_cast<std::size_t>(from * sound->rate() / 25) * channels;
    if (at + samples.size() > reference.size())
        return std::size_t(-1);
    std::size_t differs = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i] - reference[at + i]) > 1e-3f)
            differs = i / channels + 1;
    return differs;
}

class AudioStream {
public:
    explicit AudioStream(const std::string& path) {
        if (AVIFileOpen(&m_file, path.c_str(), OF_READ, nullptr) != AVIERR_OK)
            m_file = nullptr;
        else if (AVIFileGetStream(m_file, &m_stream, streamtypeAUDIO, 0) != AVIERR_OK)
            m_stream = nullptr;
    }
    ~AudioStream() {
        if (m_stream)
            AVIStreamRelease(m_stream);
        if (m_file)
            AVIFileRelease(m_file);
    }
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
    PAVISTREAM get() const { return m_stream; }

private:
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_stream = nullptr;
};

// From any frame the range's sound is the stream's from that frame's own sample on, as decoded
// from the start: nothing is lost to a decoder that starts cold there (an MP3 frame's data lies
// in the frames before it), and nothing is shifted.
TEST_P(MciStreamSound, StartsAtTheFromFramesOwnSample) {
    const std::string path = testsupport::mediaPath(GetParam().movie);
    const AudioStream audio(path);
    ASSERT_TRUE(audio.get());
    const auto whole = mci::openStreamSound(audio.get(), mci::Micros(0), mci::Micros(1000));
    ASSERT_TRUE(whole);
    const std::vector<float> reference = ffmpegPcm(path, whole->channels());
    ASSERT_FALSE(reference.empty());
    for (const int from : {1, 37, 50, 81})
        EXPECT_EQ(differingFrames(audio.get(), from, reference), 0u) << "from frame " << from;
}

// MP3 at a constant rate counted in bytes, as sound compressors wrote it into AVI: a range's
// position falls inside a frame, whose remains the decoder refuses; the sound still starts at the
// From frame's own sample. The frames are FFmpeg's (48 kHz, 128 kbit/s: a frame is 1152 samples
// in 384 bytes), the file our writer's.
TEST(MciStreamSoundInBytes, StartsAtTheFromFramesOwnSample) {
    const testsupport::TempFolder folder;
    ASSERT_TRUE(folder.isValid());
    const std::string mp3 = folder.path("sound.mp3");
    ASSERT_EQ(testsupport::runProcess(
                  {STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                   "aevalsrc=0.5*sin(2*PI*(300*t+100*t*t))|0.25*sin(2*PI*(1500*t-100*t*t)):"
                   "s=48000:c=stereo:d=4",
                   "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0",
                   "-f", "mp3", mp3})
                  .exitCode,
              0);
    std::ifstream in(mp3, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 16'000u * 3);

    const std::string path = folder.path("bytes.avi");
    {
        PAVIFILE file = nullptr;
        ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
        AVISTREAMINFO info{};
        info.fccType = streamtypeAUDIO;
        info.dwScale = 1;
        info.dwRate = 16'000;
        info.dwSampleSize = 1;
        PAVISTREAM stream = nullptr;
        ASSERT_EQ(AVIFileCreateStream(file, &stream, &info), AVIERR_OK);
        // MPEGLAYER3WAVEFORMAT: WAVEFORMATEX, then the MP3 codec's twelve bytes (its id, padding
        // flags, block size, frames per block and codec delay).
        const WAVEFORMATEX format{0x55, 2, 48'000, 16'000, 1, 0, 12};
        std::vector<std::uint8_t> formatBytes(sizeof format);
        std::memcpy(formatBytes.data(), &format, sizeof format);
        const auto put = [&](std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                formatBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        };
        put(1, 2);
        put(2, 4);
        put(384, 2);
        put(1, 2);
        put(1393, 2);
        ASSERT_EQ(AVIStreamSetFormat(stream, 0, formatBytes.data(),
                                     static_cast<LONG>(formatBytes.size())),
                  AVIERR_OK);
        // Chunks of 1000 bytes, which have nothing to do with the frames.
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            const auto size = static_cast<LONG>(std::min<std::size_t>(1000, bytes.size() - at));
            ASSERT_EQ(AVIStreamWrite(stream, static_cast<LONG>(at), size,
                                     const_cast<char*>(bytes.data() + at), size, AVIIF_KEYFRAME,
                                     nullptr, nullptr),
                      AVIERR_OK);
        }
        AVIStreamRelease(stream);
        AVIFileRelease(file);
    }
    const AudioStream audio(path);
    ASSERT_TRUE(audio.get());
    const std::vector<float> reference = ffmpegPcm(mp3, 2);
    ASSERT_FALSE(reference.empty());
    for (const int from : {1, 37, 50, 81})
        EXPECT_EQ(differingFrames(audio.get(), from, reference), 0u) << "from frame " << from;
}

// AC-3 is left out: its decoder dithers, with noise that depends on where it started.
const StreamCase streamCases[] = {{"mci_tones_mp3.avi"},
                                  {"mci_chirp_mp3_32k.avi"},
                                  {"mci_tones_aac.avi"},
                                  {"mci_tones_adpcm.avi"}};

INSTANTIATE_TEST_SUITE_P(Mci, MciStreamSound, ::testing::ValuesIn(streamCases),
                         testsupport::PrintedName());

} // namespace
} // namespace mcitest
