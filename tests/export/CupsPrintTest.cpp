// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through a real CUPS queue: a cupsd of the test's own with a cups-pdf printer. The PDF
// that cups-pdf makes of a job (through CUPS's filters and Ghostscript) shows the frame spanning
// the printable width, centred on the printable height; a job the queue refuses, or that finds the
// server gone, is told with the printer's name and the reason; and the real print dialog starts
// from the PDF file chosen last time, not from the queue. Where no such cupsd can be run, the tests
// say why and are skipped.
#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/QtPrinter.h"
#include "tests/export/CupsServer.h"
#include "tests/export/PrintedPage.h"
#include "tests/support/Process.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <gmock/gmock.h>
#include <iostream>
#include <optional>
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
        QPrinter& printer = vcl::qt::qprinterOf(*Printer);
        printer.setPrinterName({});
        printer.setOutputFormat(QPrinter::PdfFormat);
        Printer->SetTitle("");
        if (!output.empty())
            std::filesystem::remove(output);
        MovieForm::TearDown();
    }

    // Starts the test's own cupsd and points the printer at its queue, as if chosen in the dialog;
    // skips the test when no such cupsd can be run.
    void useQueue() {
        server.emplace(queue);
        if (!server->running()) {
            std::cout << "No CUPS queue of the test's own, so printing through CUPS is not tested: "
                      << server->error() << "\n";
            GTEST_SKIP() << server->error();
        }
        QPrinter& printer = vcl::qt::qprinterOf(*Printer);
        printer.setOutputFileName({});
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(queue);
        ASSERT_TRUE(printer.isValid());
        ASSERT_EQ(printer.printerName().toStdString(), queue);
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

    std::optional<CupsServer> server;
    QTemporaryDir dir;
    std::string output;
};

// The one error box shown since the last call, checked to be the standard error box.
std::string errorShown(testsupport::RecordingResponder& responder) {
    EXPECT_EQ(responder.boxes.size(), 1u);
    if (responder.boxes.empty())
        return {};
    const vcl::MessageBoxRequest box = responder.boxes.front();
    responder.boxes.clear();
    EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP) << box.text;
    return box.text;
}

TEST_F(CupsPrint, AJobOnACupsPdfQueuePrintsTheFrameToFit) {
    ASSERT_NO_FATAL_FAILURE(useQueue());
    if (IsSkipped())
        return;
    QPrinter& printer = vcl::qt::qprinterOf(*Printer);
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

TEST_F(CupsPrint, AJobTheQueueRefusesIsToldWithThePrinterAndTheReason) {
    ASSERT_NO_FATAL_FAILURE(useQueue());
    if (IsSkipped())
        return;
    ASSERT_TRUE(server->rejectJobs(queue));
    open(testsupport::mediaPath("print_320x240.avi"));
    responder.printAnswers.push_back(true);
    guarded([&] { form->PrinttoFitMenu->Click(); });
    const std::string told = errorShown(responder);
    EXPECT_THAT(told, testing::StartsWith("The print job could not be sent to StillpickPDF: "));
    EXPECT_THAT(told, testing::HasSubstr("not accepting jobs"));
    EXPECT_FALSE(Printer->Printing());
}

// Answers the print dialog after stopping the CUPS server, as if it went away while the dialog
// was open.
class ServerGoneWhileOpen : public testsupport::RecordingResponder {
public:
    explicit ServerGoneWhileOpen(CupsServer& server)
        : m_server(server) {}
    bool printDialog() override {
        m_server.stop();
        return true;
    }

private:
    CupsServer& m_server;
};

TEST_F(CupsPrint, AServerThatStopsWhileTheDialogIsOpenIsTold) {
    ASSERT_NO_FATAL_FAILURE(useQueue());
    if (IsSkipped())
        return;
    open(testsupport::mediaPath("print_320x240.avi"));
    ServerGoneWhileOpen answering(*server);
    guarded([&] { form->PrintAsSeenMenu->Click(); });
    const std::string told = errorShown(answering);
    EXPECT_THAT(told, testing::StartsWith("The print job could not be sent to StillpickPDF: the "
                                          "print server at " +
                                          std::string(std::getenv("CUPS_SERVER"))));
    EXPECT_THAT(told, testing::EndsWith(" does not answer."));
}

// Qt's own print dialog, offscreen: the first time the PDF file is chosen in it, the second time
// it is shown as chosen.
TEST_F(CupsPrint, TheRealDialogStartsFromThePdfFileChosenLastTime) {
    ASSERT_NO_FATAL_FAILURE(useQueue());
    if (IsSkipped())
        return;
    open(testsupport::mediaPath("print_320x240.avi"));
    const std::string pdf = (dir.path() + "/chosen.pdf").toStdString();
    struct Shown {
        std::string printer;
        std::string file;
    };
    std::vector<Shown> shown;
    const auto printThroughTheDialog = [&](bool chooseTheFile) {
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // A message box would wait for a user: it is noted and closed.
            if (auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << box->text().toStdString();
                box->accept();
                return;
            }
            auto* const dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            auto* const printers = dialog ? dialog->findChild<QComboBox*>("printers") : nullptr;
            auto* const file = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
            if (!printers || !file || printers->count() < 3)
                return;
            driver.stop();
            shown.push_back({printers->currentText().toStdString(), file->text().toStdString()});
            if (chooseTheFile) {
                printers->setCurrentIndex(printers->count() - 1);
                file->setText(QString::fromStdString(pdf));
            }
            dialog->accept();
        });
        driver.start(50);
        responder.realPrintDialog = true;
        guarded([&] { form->PrinttoFitMenu->Click(); });
        responder.realPrintDialog = false;
    };
    printThroughTheDialog(true);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::filesystem::remove(pdf);
    printThroughTheDialog(false);
    EXPECT_TRUE(responder.boxes.empty());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].printer, queue);
    EXPECT_EQ(shown[1].printer, "Print to File (PDF)");
    EXPECT_EQ(shown[1].file, pdf);
    EXPECT_TRUE(std::filesystem::exists(pdf)) << "the second job did not print to the file";
}

} // namespace
} // namespace printtest
