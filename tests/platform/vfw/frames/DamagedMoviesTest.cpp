// SPDX-License-Identifier: GPL-3.0-or-later
// A movie FFmpeg wrote, its index hidden and one chunk header in the middle of 'movi' damaged:
// the scan searches on past the damage as FFmpeg's demuxer does, so every intact frame stays,
// in order, and decodes to FFmpeg's picture of the same damaged file.
#include "platform/vfw/avifile.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/platform/vfw/frames/MovieChunks.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {

using vfwtest::Bytes;

constexpr std::size_t damagedFrame = 9;

struct Damage {
    const char* name;
    Bytes header; // the 8 bytes written over the damaged chunk's id and size
    const char* movie = "damage_mjpeg_30.avi";
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedWithoutIndex : public testing::TestWithParam<Damage> {};

TEST_P(DamagedWithoutIndex, keepsEveryIntactFrameAsFfmpegDoes) {
    const std::string original = testsupport::mediaPath(GetParam().movie);
    Bytes bytes = vfwtest::renamed(vfwtest::readBytes(original), "idx1", "JUNK");
    const std::size_t at = videoChunkAt(bytes, damagedFrame);
    ASSERT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)),
              "00dc");
    std::copy(GetParam().header.begin(), GetParam().header.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(at));
    vfwtest::TempDir dir;
    const std::string path = dir.path("damaged.avi");
    vfwtest::writeBytes(path, bytes);

    vfwtest::OpenFile file(path);
    ASSERT_EQ(file.result(), AVIERR_OK);
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    ASSERT_NE(v, nullptr);
    const AVIFILEINFO info = file.info();
    const std::size_t frameBytes = static_cast<std::size_t>(info.dwWidth) * info.dwHeight * 3;
    const auto reference = testsupport::ffmpegFrames(path, frameBytes);
    // All but the damaged one.
    ASSERT_EQ(reference.size() + 1, testsupport::ffmpegFrames(original, frameBytes).size());
    EXPECT_GE(AVIStreamLength(v), static_cast<LONG>(reference.size()));

    const PGETFRAME reader = AVIStreamGetFrameOpen(v, nullptr);
    ASSERT_NE(reader, nullptr);
    // Backwards from the last frame, so that each one is found from the index, not by stepping.
    for (LONG n = static_cast<LONG>(reference.size()) - 1; n >= 0; --n) {
        const void* dib = AVIStreamGetFrame(reader, n);
        ASSERT_NE(dib, nullptr) << "frame " << n;
        ASSERT_EQ(bgr24TopDown(dib), reference[static_cast<std::size_t>(n)]) << "frame " << n;
    }
    AVIStreamGetFrameClose(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedWithoutIndex,
    testing::Values(Damage{"garbage", {0x13, 0x9F, 0x00, 0xE4, 0x77, 0x01, 0xC8, 0x05}},
                    Damage{"idOnly", {0x00, 0x00, 0x00, 0x00}},
                    Damage{"sizePastTheEnd", {'0', '0', 'd', 'c', 0xF0, 0xFF, 0xFF, 0x7F}},
                    Damage{"zeroed", Bytes(8, 0)},
                    Damage{"garbageBetweenSound",
                           {0x13, 0x9F, 0x00, 0xE4, 0x77, 0x01, 0xC8, 0x05},
                           "video_audio.avi"}),
    testsupport::PrintedName());

} // namespace
} // namespace vfw::test
