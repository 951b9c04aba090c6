// Print Image to Fit on a real CUPS queue: a cupsd of the test's own with a cups-pdf printer. The
// PDF that cups-pdf makes of the job (through CUPS's filters and Ghostscript) shows the frame
// spanning the printable width, centred on the printable height. Where no such cupsd can be run,
// the test says why and is skipped.
#include "platform/vcl/Printers.h"
#include "tests/export/CupsServer.h"
#include "tests/export/PrintedPage.h"
#include "tests/support/Process.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>

using namespace vcl;

namespace printtest {
namespace {

const char* const queue = "StillpickPDF";

class CupsPrint : public movietest::MovieForm {
protected:
    void SetUp() override {
        MovieForm::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        QPrinter& printer = Printer->qprinter();
        printer.setPrinterName({});
        printer.setOutputFormat(QPrinter::PdfFormat);
        Printer->SetTitle("");
        if (!output.empty())
            std::filesystem::remove(output);
        MovieForm::TearDown();
    }

    // The PDF cups-pdf wrote for the job titled `title`, once the queue has finished every job
    // (cups-pdf writes the file while the job runs); empty when that takes longer than `timeout`.
    static std::string waitForOutput(const std::string& title, std::chrono::seconds timeout) {
        namespace fs = std::filesystem;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto pending =
                testsupport::runProcess({"lpstat", "-W", "not-completed", "-o", queue});
            if (pending.exitCode == 0 && pending.output.empty()) {
                std::error_code error;
                for (const auto& entry : fs::directory_iterator(CupsServer::outputDir(), error))
                    if (entry.path().filename().string().rfind(title, 0) == 0 &&
                        entry.path().extension() == ".pdf")
                        return entry.path().string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    QTemporaryDir dir;
    std::string output;
};

TEST_F(CupsPrint, AJobOnACupsPdfQueuePrintsTheFrameToFit) {
    const CupsServer server(queue);
    if (!server.running()) {
        std::cout << "No CUPS queue of the test's own, so printing through CUPS is not tested: "
                  << server.error() << "\n";
        GTEST_SKIP() << server.error();
    }
    QPrinter& printer = Printer->qprinter();
    printer.setOutputFileName({});
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(queue);
    ASSERT_TRUE(printer.isValid());
    ASSERT_EQ(printer.printerName().toStdString(), queue);
    const std::string title = "stillpick-cups-test-" + std::to_string(getpid());
    Printer->SetTitle(title);

    const std::string movie = testsupport::mediaPath("print_320x240.avi");
    open(movie);
    responder.printAnswers.push_back(true);
    guarded([&] { form->PrinttoFitMenu->Click(); });
    ASSERT_TRUE(responder.boxes.empty()) << responder.boxes.front().text;

    output = waitForOutput(title, std::chrono::seconds(120));
    ASSERT_FALSE(output.empty()) << "cups-pdf wrote nothing into " << CupsServer::outputDir();

    // The frame on the page, in the printer's pixels and then in those of a rendering at 100 dpi.
    const int resolution = printer.resolution();
    const QRect printable = printer.pageLayout().paintRectPixels(resolution);
    const int PW = Printer->PageWidth();
    const int PH = Printer->PageHeight();
    const int H = static_cast<int>(std::nearbyint(240.0 * PW / 320));
    const QRect frame(printable.left(), printable.top() + (PH - H) / 2, PW, H);
    constexpr int dpi = 100;
    const double scale = double(dpi) / resolution;
    const QRect expected(
        QPoint(std::lround(frame.left() * scale), std::lround(frame.top() * scale)),
        QPoint(std::lround((frame.right() + 1) * scale) - 1,
               std::lround((frame.bottom() + 1) * scale) - 1));

    const QImage page = rasterise(output, dpi, dir.path().toStdString());
    ASSERT_FALSE(page.isNull()) << output;
    const QRect ink = inkBounds(page);
    const auto within = [](int a, int b) {
        return std::abs(a - b) <= 2;
    };
    EXPECT_TRUE(within(ink.left(), expected.left()) && within(ink.top(), expected.top()) &&
                within(ink.right(), expected.right()) && within(ink.bottom(), expected.bottom()))
        << "ink at (" << ink.x() << ", " << ink.y() << ") " << ink.width() << " x " << ink.height()
        << ", frame expected at (" << expected.x() << ", " << expected.y() << ") "
        << expected.width() << " x " << expected.height();
    // Ghostscript may store the picture lossily: colours within a few steps.
    const FrameMatch match =
        matchFrame(page, expected, movietest::referenceFrame(movie, 0, 320, 240), 24);
    EXPECT_GT(match.compared, 5000);
    EXPECT_LT(match.wrong, match.compared / 50) << "of " << match.compared << " pixels compared";
}

} // namespace
} // namespace printtest
