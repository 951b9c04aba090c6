// SPDX-License-Identifier: GPL-3.0-or-later
// The frame renderer's bitmaps keep the frame reader's pictures themselves rather than copies
// (DrawDib keeps a picture that AVIStreamGetFrame handed out), and stay whole, FFmpeg's frames,
// after the reader has moved on and closed; a DIB of the caller's own is copied.
#include "export/FrameBitmap.h"
#include "platform/vfw/drawdib.h"
#include "tests/support/BmpFile.h"
#include "tests/support/FfmpegReference.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

class RenderedFrames : public testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, which is why it checks
    // both pointers for null.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(AVIFileOpen(&file, movie.c_str(), OF_READ, nullptr), AVIERR_OK);
        ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), AVIERR_OK);
        AVIFileInfo(file, &info, sizeof info);
    }
    void TearDown() override {
        if (stream)
            AVIStreamRelease(stream);
        if (file)
            AVIFileRelease(file);
    }
    // The pixels `bitmap` saves, top-down blue, green, red.
    std::vector<std::uint8_t> savedPixels(const vcl::TBitmap& bitmap) const {
        const std::string name = (dir.path() + "/frame.bmp").toStdString();
        bitmap.SaveToFile(name);
        const testsupport::BmpFile bmp = testsupport::readBmp(name);
        EXPECT_EQ(bmp.error, "");
        return bmp.bgr;
    }

    const std::string movie = testsupport::mediaPath("rawvideo_bgr24.avi");
    QTemporaryDir dir;
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr;
    AVIFILEINFO info{};
};

TEST_F(RenderedFrames, KeepTheReadersPicturesWholeAfterItMovedOnAndClosed) {
    // Two neighbouring frames and then a jump, so the reader moves on both ways while earlier
    // bitmaps are still held.
    const int frames[] = {3, 4, 9};
    std::vector<std::unique_ptr<vcl::TBitmap>> bitmaps;
    {
        // The inner block destroys the renderer before any pixel is checked, while the bitmaps
        // live on outside it.
        FrameRenderer renderer(stream);
        for (const int frame : frames) {
            FrameRenderer::Rendered rendered = renderer.Render(info, frame);
            ASSERT_EQ(rendered.Problem, "");
            bitmaps.push_back(std::move(rendered.Bitmap));
        }
    }
    for (std::size_t i = 0; i < bitmaps.size(); ++i)
        EXPECT_TRUE(savedPixels(*bitmaps[i]) == testsupport::ffmpegFrame(movie, frames[i]))
            << "frame " << frames[i];
}

TEST_F(RenderedFrames, AreTheHandedOutPictureAndACallersOwnDibIsCopied) {
    const PGETFRAME reader = AVIStreamGetFrameOpen(stream, nullptr);
    ASSERT_NE(reader, nullptr);
    const auto* dib = static_cast<const std::uint8_t*>(AVIStreamGetFrame(reader, 2));
    ASSERT_NE(dib, nullptr);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    // Rows of a DIB are padded to 4 bytes. At 24 bits there is no colour table, so the pixels
    // start right after the header, at biSize.
    const std::size_t rows = win::dibRowBytes(header->biWidth, 24) * header->biHeight;
    // The same bytes at another address, so the two draws below differ only in whose memory they
    // pass.
    std::vector<std::uint8_t> own(dib, dib + header->biSize + rows);

    const HDRAWDIB drawDib = DrawDibOpen();
    const auto draw = [&](vcl::TBitmap& bitmap, const void* packed) {
        bitmap.SetWidth(header->biWidth);
        bitmap.SetHeight(header->biHeight);
        auto* h = static_cast<LPBITMAPINFOHEADER>(const_cast<void*>(packed));
        const HDC dc = bitmap.Canvas()->Handle();
        // DDF_DONTDRAW hands the picture to DrawDib without drawing it, and the DDF_UPDATE call
        // then draws the picture it holds. The bitmap needs its size before its canvas handle is
        // taken.
        DrawDibDraw(drawDib, dc, 0, 0, -1, -1, h, nullptr, 0, 0, -1, -1, DDF_DONTDRAW);
        EXPECT_TRUE(DrawDibDraw(drawDib, dc, 0, 0, -1, -1, h, nullptr, 0, 0, -1, -1, DDF_UPDATE));
    };
    vcl::TBitmap lent;
    draw(lent, dib);
    // Equal addresses prove that the bitmap uses the reader's own memory; equal pixels would not
    // tell it from a copy.
    EXPECT_EQ(lent.Handle()->view().bits, dib + header->biSize) << "the picture was copied";
    vcl::TBitmap copied;
    draw(copied, own.data());
    EXPECT_NE(copied.Handle()->view().bits, own.data() + header->biSize);
    // Wiping the caller's pixels after the draw would show up as a black frame in the last check
    // if `copied` still depended on them.
    std::fill(own.begin() + header->biSize, own.end(), 0);
    DrawDibClose(drawDib);
    AVIStreamGetFrameClose(reader);

    // Compared only now that DrawDib and the reader are closed, so `lent` has to have kept its
    // picture beyond both.
    const std::vector<std::uint8_t> frame = testsupport::ffmpegFrame(movie, 2);
    EXPECT_TRUE(savedPixels(lent) == frame);
    EXPECT_TRUE(savedPixels(copied) == frame);
}

} // namespace
