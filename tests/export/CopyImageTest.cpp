// SPDX-License-Identifier: GPL-3.0-or-later
// Image > Copy Image on the real form: the clipboard holds the frame as the BMP file Save Image
// writes, and as a PNG of FFmpeg's pixels, palettized movies keeping their colour table.
#include "tests/app/MovieFormFixture.h"
#include "tests/export/FrameSize.h"
#include "tests/support/TestNames.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

using namespace vcl;

namespace movietest {
namespace {

// Runs Copy Image on a chosen frame and checks the two clipboard formats against different
// references: the BMP against the file Save Image writes for the same frame, the PNG against
// FFmpeg's decoded pixels. Each case names a movie, a frame and whether the PNG must keep a colour
// table. The copy has to come first and the save second, with the frame left unchanged between
// them.
struct CopyCase {
    const char* movie;
    int frame;
    bool indexed;
};

void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << c.movie << " frame " << c.frame;
}

class CopyImage : public MovieFormWithFolder, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyImage, PutsWhatSaveImageWritesOnTheClipboard) {
    const CopyCase& c = GetParam();
    const std::string movie = testsupport::mediaPath(c.movie);
    open(movie);
    form->FrameEdit->SetValue(c.frame);
    // An image left by an earlier case could otherwise pass for this one's.
    QGuiApplication::clipboard()->clear();
    guarded([&] { form->CopyImageMenu->Click(); });
    EXPECT_TRUE(responder.boxes.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // The answer is queued before the click, as the save dialog needs it while Click() runs.
    responder.fileAnswers.push_back(path("saved.bmp"));
    form->SaveImageMenu->Click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    const QByteArray bmp = data->data("image/bmp");
    EXPECT_EQ(bmp.toStdString(), readAll(path("saved.bmp")));

    QByteArray pngBytes = data->data("image/png");
    QBuffer buffer(&pngBytes);
    QImageReader reader(&buffer, "PNG");
    const QImage png = reader.read();
    ASSERT_FALSE(png.isNull()) << reader.errorString().toStdString();
    // Both directions are checked: a palettized movie must give an indexed PNG and a true-colour
    // one must not.
    EXPECT_EQ(png.format() == QImage::Format_Indexed8, c.indexed);
    const std::vector<std::uint8_t> bgr = testsupport::ffmpegFrame(movie, c.frame);
    // The size must match before the loop, which indexes bgr by the PNG's dimensions.
    ASSERT_EQ(bgr.size(), std::size_t(png.width()) * png.height() * 3);
    int wrong = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            // Three bytes a pixel, rows unpadded and top down: in an image 160 wide, pixel (2, 1)
            // starts at (160 + 2) * 3 = 486. The bytes are in B, G, R order, hence p[2] as red.
            const std::uint8_t* p = &bgr[(std::size_t(y) * png.width() + x) * 3];
            wrong += (png.pixel(x, y) & 0xFFFFFF) != (qRgb(p[2], p[1], p[0]) & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0) << "pixels of the PNG that are not FFmpeg's";
}

INSTANTIATE_TEST_SUITE_P(Movies, CopyImage,
                         testing::Values(CopyCase{"frames_h264.avi", 17, false},
                                         CopyCase{"range_pal8_160x120.avi", 12, true}),
                         testsupport::PrintedName());

} // namespace
} // namespace movietest
