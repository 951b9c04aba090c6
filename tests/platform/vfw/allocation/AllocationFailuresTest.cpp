// SPDX-License-Identifier: GPL-3.0-or-later
// The frame-reader calls when memory runs out. Failing allocations replace the global operator new,
// which only an executable of its own may do (a sanitizer's runtime has one too).
#include "platform/vfw/avifile.h"
#include "tests/platform/vfw/allocation/FailingAllocations.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/support/FfmpegReference.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {

// Memory that runs out anywhere inside a call: each allocation in turn fails; the call returns its
// error result and lets no exception out, and the reader still gives FFmpeg's frames afterwards.
TEST(AllocationFailures, AllocationFailuresGiveTheErrorResult) {
    for (const char* movie : {"frames_bgr24_odd.avi", "frames_mjpeg.avi"}) {
        const std::string path = testsupport::mediaPath(movie);
        const auto frame2 = testsupport::ffmpegFrame(path, 2);
        PAVIFILE file = nullptr;
        ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
        PAVISTREAM stream = nullptr;
        ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), AVIERR_OK);
        bool failed = true;
        for (std::size_t n = 0; failed; ++n) {
            PGETFRAME reader = nullptr;
            {
                const FailingAllocations faults(n);
                reader = AVIStreamGetFrameOpen(stream, nullptr);
                if (reader) {
                    AVIStreamGetFrame(reader, 0);
                    AVIStreamGetFrame(reader, 2);
                }
                failed = faults.failed();
            }
            if (!reader) {
                ASSERT_TRUE(failed) << movie << ", allocation " << n;
                continue;
            }
            const void* dib = AVIStreamGetFrame(reader, 2);
            ASSERT_NE(dib, nullptr) << movie << ", allocation " << n;
            EXPECT_EQ(bgr24TopDown(dib), frame2) << movie << ", allocation " << n;
            EXPECT_EQ(AVIStreamGetFrameClose(reader), AVIERR_OK);
        }
        AVIStreamRelease(stream);
        AVIFileRelease(file);
    }
}

} // namespace
} // namespace vfw::test
