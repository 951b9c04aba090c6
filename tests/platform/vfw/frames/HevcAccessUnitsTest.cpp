// SPDX-License-Identifier: GPL-3.0-or-later
// H.265 chunks that carry the stream's parameter sets and SEI again after their slices, as a
// damaged or oddly written file may: every frame is still the picture FFmpeg decodes from the
// movie without them, reader after reader, on frame threads (whose copying of the decoder's state
// once met those units freeing it), in either framing of the units.
#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/platform/vfw/frames/HevcHeadersAfterSlices.h"
#include "tests/platform/vfw/frames/OnCpus.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {

class HevcAccessUnits : public testing::TestWithParam<HevcFraming> {};

TEST_P(HevcAccessUnits, unitsAfterTheSlicesChangeNoPicture) {
    const std::string path = testsupport::mediaPath("alias_H265.avi");
    const auto original = openVideo(path);
    ASSERT_TRUE(original);
    // Every chunk's units followed by the stream's headers again.
    const auto stream = withHeadersAfterSlices(*original, GetParam());
    ASSERT_TRUE(stream);

    const auto length = static_cast<LONG>(stream->chunks().size());
    const auto output = FrameReader::open(original, nullptr)->output();
    const auto reference = testsupport::ffmpegFrames(
        path, static_cast<std::size_t>(output.width) * static_cast<std::size_t>(output.height) * 3);
    ASSERT_EQ(static_cast<LONG>(reference.size()), length);
    // The race the units set off is rare in any one run: many readers, each on frame threads.
    for (const int cpus : {2, 4}) {
        onCpus(cpus, [&] {
            for (int reader = 0; reader < 50; ++reader) {
                const auto frames = FrameReader::open(stream, nullptr);
                ASSERT_TRUE(frames);
                for (LONG n = 0; n < length; ++n) {
                    const void* dib = frames->getFrame(n);
                    ASSERT_TRUE(dib) << "reader " << reader << ", frame " << n;
                    ASSERT_TRUE(bgr24TopDown(dib) == reference[static_cast<std::size_t>(n)])
                        << "reader " << reader << ", frame " << n;
                }
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Framings, HevcAccessUnits,
                         testing::Values(HevcFraming::startCodes, HevcFraming::lengthPrefixed),
                         testsupport::PrintedName());

} // namespace
} // namespace vfw::test
