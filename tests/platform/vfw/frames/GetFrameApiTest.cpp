// SPDX-License-Identifier: GPL-3.0-or-later
// The AVIStreamGetFrame calls over a movie opened through AVIFile.
#include "platform/vfw/avifile.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/support/FfmpegReference.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {

// Drives the frame-reading calls on the video stream of one movie, which the fixture opens afresh
// for each test and releases after it. Pictures are converted to top-down 24-bit rows and compared
// with what FFmpeg decodes from the same file. A test may release the fixture's handles early if
// it also sets the members to null, since the teardown releases whatever is still set.
class GetFrameApi : public testing::Test {
protected:
    void SetUp() override {
        AVIFileInit();
        ASSERT_EQ(AVIFileOpen(&m_file, m_path.c_str(), OF_READ, nullptr), AVIERR_OK);
        ASSERT_EQ(AVIFileGetStream(m_file, &m_stream, streamtypeVIDEO, 0), AVIERR_OK);
    }
    // GoogleTest runs this even after a failed ASSERT in SetUp, so either handle may still be
    // null. Both must go before AVIFileExit.
    void TearDown() override {
        if (m_stream)
            AVIStreamRelease(m_stream);
        if (m_file)
            AVIFileRelease(m_file);
        AVIFileExit();
    }

    const std::string m_path = testsupport::mediaPath("video_audio.avi");
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_stream = nullptr;
};

TEST_F(GetFrameApi, DefaultFormatIsA24BitBottomUpPackedDib) {
    // The value 1 is a flag in pointer form and no readable address, so the open call has to
    // recognise it before looking for a header behind it. Both values must give the same format.
    for (const auto wanted : {static_cast<LPBITMAPINFOHEADER>(nullptr),
                              reinterpret_cast<LPBITMAPINFOHEADER>(std::uintptr_t{1})}) {
        const PGETFRAME reader = AVIStreamGetFrameOpen(m_stream, wanted);
        ASSERT_NE(reader, nullptr);
        // Last, first, then a middle frame: the reader has to jump back and then forward, not just
        // step.
        for (const LONG n : {59, 0, 30}) {
            const void* dib = AVIStreamGetFrame(reader, n);
            ASSERT_NE(dib, nullptr);
            const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
            EXPECT_EQ(h->biSize, 40u);
            EXPECT_EQ(h->biWidth, 320);
            EXPECT_EQ(h->biHeight, 240);
            EXPECT_EQ(h->biBitCount, 24);
            EXPECT_EQ(h->biCompression, BI_RGB);
            // A row of 320 * 3 = 960 bytes is already a multiple of four, so no padding enters the
            // size.
            EXPECT_EQ(h->biSizeImage, 320u * 3 * 240);
            EXPECT_EQ(bgr24TopDown(dib), testsupport::ffmpegFrame(m_path, n)) << "frame " << n;
        }
        // The last frame is 59, so 60 is the first position past the end.
        EXPECT_EQ(AVIStreamGetFrame(reader, 60), nullptr);
        EXPECT_EQ(AVIStreamGetFrameClose(reader), AVIERR_OK);
    }
}

// A negative height asks for rows from the top.
TEST_F(GetFrameApi, ANegativeHeightAsksForATopDownDib) {
    // The width stays 0 here, and the reader still has to open and give whole rows.
    BITMAPINFOHEADER wanted{};
    wanted.biSize = sizeof wanted;
    wanted.biBitCount = 32;
    wanted.biHeight = -240;
    const PGETFRAME reader = AVIStreamGetFrameOpen(m_stream, &wanted);
    ASSERT_NE(reader, nullptr);
    const void* dib = AVIStreamGetFrame(reader, 30);
    ASSERT_NE(dib, nullptr);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    EXPECT_EQ(h->biHeight, -240);
    EXPECT_EQ(h->biBitCount, 32);
    EXPECT_EQ(bgr24TopDown(dib), testsupport::ffmpegFrame(m_path, 30));
    EXPECT_EQ(AVIStreamGetFrameClose(reader), AVIERR_OK);
    // One row short of the movie's 240: a different height is refused, not scaled or cropped.
    wanted.biHeight = -239;
    EXPECT_EQ(AVIStreamGetFrameOpen(m_stream, &wanted), nullptr);
}

TEST_F(GetFrameApi, BadHandlesAndStreams) {
    EXPECT_EQ(AVIStreamGetFrameOpen(nullptr, nullptr), nullptr);
    PAVISTREAM audio = nullptr;
    ASSERT_EQ(AVIFileGetStream(m_file, &audio, streamtypeAUDIO, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamGetFrameOpen(audio, nullptr), nullptr);
    AVIStreamRelease(audio);

    const PGETFRAME reader = AVIStreamGetFrameOpen(m_stream, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(AVIStreamGetFrameClose(reader), AVIERR_OK);
    // The handle is stale from here on: asking for a frame gives null, and a second close reports
    // the bad handle.
    EXPECT_EQ(AVIStreamGetFrame(reader, 0), nullptr);
    EXPECT_EQ(AVIStreamGetFrameClose(reader), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIStreamGetFrame(nullptr, 0), nullptr);
}

// The reader keeps its stream: frames still come after the caller released the stream handle.
TEST_F(GetFrameApi, ReaderOutlivesTheStreamHandle) {
    const PGETFRAME reader = AVIStreamGetFrameOpen(m_stream, nullptr);
    ASSERT_NE(reader, nullptr);
    AVIStreamRelease(m_stream);
    // Without the null, TearDown would release the same handle a second time.
    m_stream = nullptr;
    AVIFileRelease(m_file);
    m_file = nullptr;
    EXPECT_NE(AVIStreamGetFrame(reader, 12), nullptr);
    EXPECT_EQ(AVIStreamGetFrameClose(reader), AVIERR_OK);
}

} // namespace
} // namespace vfw::test
