// SPDX-License-Identifier: GPL-3.0-or-later
// Both print commands through the real printer object into PDF files of 300 dots per inch on
// Letter paper with quarter-inch margins (a printable area of 2400 x 3150 pixels), in both
// orientations: Poppler's rendering of the page shows FFmpeg's frame where the geometry puts it.
#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/QtPrinter.h"
#include "tests/export/PdfPrinting.h"
#include "tests/export/PrintedPage.h"
#include "tests/support/TestNames.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace vcl;

namespace printtest {
namespace {

constexpr int dpi = 300;
constexpr int margin = dpi / 4;

struct PageCase {
    bool toFit;
    TPrinterOrientation orientation;
    QRect frame; // in the printable area
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << (c.toFit ? "to fit " : "as seen ")
         << (c.orientation == poPortrait ? "portrait" : "landscape");
}

class PdfPage : public movietest::MovieForm, public testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        MovieForm::SetUp();
        ASSERT_TRUE(dir.isValid());
        QPrinter& printer = vcl::qt::qprinterOf(*Printer);
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    }
    void TearDown() override {
        Printer->SetOrientation(poPortrait);
        MovieForm::TearDown();
    }

    QTemporaryDir dir;
    const std::string pdf = (dir.path() + "/page.pdf").toStdString();
    const movietest::PdfPrinting pdfPrinting{pdf};
};

TEST_P(PdfPage, ShowsTheFrameWhereTheGeometryPutsIt) {
    const PageCase& c = GetParam();
    ASSERT_EQ(Screen->Width(), 640);
    const std::string movie = testsupport::mediaPath("print_320x240.avi");
    open(movie);
    // The orientation the user chose in the dialog.
    Printer->SetOrientation(c.orientation);
    const bool portrait = c.orientation == poPortrait;
    EXPECT_EQ(Printer->PageWidth(), portrait ? 2400 : 3150);
    EXPECT_EQ(Printer->PageHeight(), portrait ? 3150 : 2400);

    responder.printAnswers.push_back(true);
    guarded([&] { (c.toFit ? form->PrinttoFitMenu : form->PrintAsSeenMenu)->Click(); });
    ASSERT_TRUE(responder.boxes.empty()) << responder.boxes.front().text;
    EXPECT_EQ(Printer->Orientation(), c.orientation) << "the accepted orientation stays";

    const QImage page = rasterise(pdf, dpi, dir.path().toStdString());
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), portrait ? QSize(2550, 3300) : QSize(3300, 2550));
    const QRect expected = c.frame.translated(margin, margin);
    // Poppler's rasteriser lets a scaled picture reach one pixel past its right and bottom edges
    // (the page description itself places it exactly).
    const QRect ink = inkBounds(page);
    EXPECT_EQ(ink.topLeft(), expected.topLeft());
    EXPECT_THAT(ink.width(), testing::AnyOf(expected.width(), expected.width() + 1));
    EXPECT_THAT(ink.height(), testing::AnyOf(expected.height(), expected.height() + 1));
    const FrameMatch match =
        matchFrame(page, expected, movietest::referenceFrame(movie, 0, 320, 240), 0);
    EXPECT_GT(match.compared, 20000);
    EXPECT_EQ(match.wrong, 0) << "of " << match.compared << " pixels compared";
}

INSTANTIATE_TEST_SUITE_P(Modes, PdfPage,
                         testing::Values(PageCase{true, poPortrait, QRect(0, 675, 2400, 1800)},
                                         PageCase{false, poPortrait, QRect(600, 1125, 1200, 900)},
                                         PageCase{true, poLandscape, QRect(0, 19, 3150, 2362)},
                                         PageCase{false, poLandscape, QRect(787, 609, 1575, 1181)}),
                         testsupport::PrintedName());

} // namespace
} // namespace printtest
