// SPDX-License-Identifier: GPL-3.0-or-later
// The decoded sound of a range, against FFmpeg's decoding of the whole stream.
#include "platform/mci/StreamSound.h"

#include "tests/support/FfmpegReference.h"
#include "tests/support/Process.h"
#include "tests/support/TestNames.h"

#include <cmath>
#include <cstring>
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

// From any frame the range's sound is the stream's from that frame's own sample on, as decoded
// from the start: nothing is lost to a decoder that starts cold there (an MP3 frame's data lies
// in the frames before it), and nothing is shifted.
TEST_P(MciStreamSound, StartsAtTheFromFramesOwnSample) {
    const std::string path = testsupport::mediaPath(GetParam().movie);
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM audio = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &audio, streamtypeAUDIO, 0), AVIERR_OK);
    const auto whole = mci::openStreamSound(audio, mci::Micros(0), mci::Micros(1000));
    ASSERT_TRUE(whole);
    const int channels = whole->channels();
    const int rate = whole->rate();
    const std::vector<float> reference = ffmpegPcm(path, channels);
    ASSERT_FALSE(reference.empty());
    for (const int from : {1, 37, 50, 81}) {
        SCOPED_TRACE("from frame " + std::to_string(from));
        const auto sound =
            mci::openStreamSound(audio, mci::Micros(from * 40'000LL), mci::Micros(300'000));
        ASSERT_TRUE(sound);
        std::vector<float> samples(static_cast<std::size_t>(channels * rate * 3 / 10));
        ASSERT_EQ(sound->read(samples), samples.size());
        const std::size_t at = static_cast<std::size_t>(from) * rate / 25 * channels;
        ASSERT_LE(at + samples.size(), reference.size());
        std::size_t differs = 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (std::abs(samples[i] - reference[at + i]) > 1e-3f)
                differs = i / channels + 1;
        EXPECT_EQ(differs, 0u) << "sample frames up to the last that differs";
    }
    AVIStreamRelease(audio);
    AVIFileRelease(file);
}

const StreamCase streamCases[] = {{"mci_tones_mp3.avi"},
                                  {"mci_chirp_mp3_32k.avi"},
                                  {"mci_tones_ac3.avi"},
                                  {"mci_tones_adpcm.avi"}};

INSTANTIATE_TEST_SUITE_P(Mci, MciStreamSound, ::testing::ValuesIn(streamCases),
                         testsupport::PrintedName());

} // namespace
} // namespace mcitest
