// SPDX-License-Identifier: GPL-3.0-or-later
// Image > Print Image and Print Image to Fit on the real form, printing to PDF files through the
// real printer object: the hourglass for the whole command, the dialog's Cancel, the printer's own
// errors in the standard error box, and a frame without pixels. Where the frame lands on the page
// is tested in tests/export.
#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/QtPrinter.h"
#include "tests/app/MovieFormFixture.h"
#include "tests/export/PdfPrinting.h"
#include "tests/export/UnrenderedFrames.h"
#include "tests/support/Process.h"
#include "tests/support/ResourceLimit.h"
#include "tests/support/TestNames.h"

#include <QPrinter>
#include <filesystem>
#include <regex>

using namespace vcl;

namespace movietest {
namespace {

// Answers the print dialog as queued and notes the cursor it was shown under.
class PrintDialogProbe : public testsupport::RecordingResponder {
public:
    bool printDialog() override {
        cursors.push_back(Screen->Cursor());
        return testsupport::RecordingResponder::printDialog();
    }
    std::vector<TCursor> cursors;
};

class PrintImage : public MovieFormWithFolder {
protected:
    // File > Open AVI, answered by the probe, which stands in for the form's responder.
    void open(const std::string& path) {
        probe.fileAnswers.push_back(path);
        form->Open1->Click();
        pump();
    }
    // The command of `item`, as choosing it runs it, with the dialog answered `accept`.
    void print(TMenuItem* item, bool accept) {
        probe.printAnswers.push_back(accept);
        guarded([&] { item->Click(); });
    }
    bool printed() const { return std::filesystem::exists(pdf); }

    const std::string pdf = path("page.pdf");
    const PdfPrinting pdfPrinting{pdf};
    // Declared after the form's responder: it answers first and goes first.
    PrintDialogProbe probe;
};

TEST_F(PrintImage, BothCommandsShowTheHourglassWhileTheDialogIsOpenAndPrintOnePage) {
    open(everydayMovie());
    for (TMenuItem* item : {form->PrintAsSeenMenu, form->PrinttoFitMenu}) {
        std::filesystem::remove(pdf);
        print(item, true);
        EXPECT_TRUE(probe.boxes.empty()) << item->Name();
        EXPECT_EQ(Screen->Cursor(), crDefault) << item->Name();
        ASSERT_TRUE(printed()) << item->Name();
        const auto info = testsupport::runProcess({"pdfinfo", pdf});
        EXPECT_TRUE(std::regex_search(info.output, std::regex("\nPages: +1\n"))) << info.output;
    }
    EXPECT_EQ(probe.cursors, std::vector<TCursor>({crHourGlass, crHourGlass}));
}

TEST_F(PrintImage, CancellingTheDialogPrintsNothing) {
    open(everydayMovie());
    for (TMenuItem* item : {form->PrintAsSeenMenu, form->PrinttoFitMenu}) {
        print(item, false);
        EXPECT_FALSE(printed()) << item->Name();
        EXPECT_TRUE(probe.boxes.empty()) << item->Name();
        EXPECT_EQ(Screen->Cursor(), crDefault) << item->Name();
    }
    EXPECT_EQ(probe.printAnswers.size(), 0u) << "both commands ask the dialog";
}

TEST_F(PrintImage, APrinterThatCannotStartAJobIsReportedInTheErrorBox) {
    open(everydayMovie());
    const std::string unwritable = path("no such folder/page.pdf");
    struct Case {
        std::string fileName;
        std::string message;
    };
    const Case cases[] = {
        {unwritable, "Cannot start printing on " + unwritable + "."},
        {"", "There is no printer to print on: choose a printer or a PDF file."},
    };
    for (const Case& c : cases) {
        vcl::qt::qprinterOf(*Printer).setOutputFileName(QString::fromStdString(c.fileName));
        for (TMenuItem* item : {form->PrintAsSeenMenu, form->PrinttoFitMenu}) {
            print(item, true);
            ASSERT_EQ(probe.boxes.size(), 1u) << item->Name();
            EXPECT_EQ(probe.boxes[0].text, c.message);
            EXPECT_EQ(probe.boxes[0].flags, MB_OK | MB_ICONSTOP);
            probe.boxes.clear();
            EXPECT_EQ(Screen->Cursor(), crDefault) << item->Name();
            EXPECT_FALSE(Printer->Printing());
        }
    }
}

// Each job starts afresh: a PDF file that could not be written is told, leaves the older file as
// it was, and the next job prints whole.
TEST_F(PrintImage, AFailedPdfJobIsToldAndTheNextOnePrintsWhole) {
    open(everydayMovie());
    std::ofstream(pdf) << "an older page";
    const auto failed = [](const std::string& file) {
        return "The print job could not be completed on " + file +
               ": the file could not be written (the disk may be full).";
    };
    vcl::qt::qprinterOf(*Printer).setOutputFileName("/dev/full");
    print(form->PrinttoFitMenu, true);
    vcl::qt::qprinterOf(*Printer).setOutputFileName(QString::fromStdString(pdf));
    {
        const testsupport::ResourceLimit limit(RLIMIT_FSIZE, 4096);
        print(form->PrintAsSeenMenu, true);
    }
    ASSERT_EQ(probe.boxes.size(), 2u);
    EXPECT_EQ(probe.boxes[0].text, failed("/dev/full"));
    EXPECT_EQ(probe.boxes[1].text, failed(pdf));
    EXPECT_EQ(probe.boxes[1].flags, MB_OK | MB_ICONSTOP);
    probe.boxes.clear();
    EXPECT_TRUE(readAll(pdf) == "an older page") << "the older file was changed";
    EXPECT_EQ(filesInDir(), std::vector<std::string>({"page.pdf"})) << "a file was left behind";

    print(form->PrinttoFitMenu, true);
    EXPECT_TRUE(probe.boxes.empty());
    const auto info = testsupport::runProcess({"pdfinfo", pdf});
    EXPECT_TRUE(std::regex_search(info.output, std::regex("\nPages: +1\n"))) << info.output;
    EXPECT_FALSE(Printer->Printing());
}

class UnrenderedPrint : public PrintImage, public testing::WithParamInterface<UnrenderedFrame> {};

// A white page printed in place of the frame would pass for it; a frame without pixels has no
// scale to print at.
TEST_P(UnrenderedPrint, IsToldAndNothingIsPrinted) {
    const UnrenderedFrame& c = GetParam();
    const std::string movie = c.make(dir.path() + "/");
    open(movie);
    c.afterOpen(movie);
    form->FrameEdit->SetValue(c.frame);
    ASSERT_EQ(readout().rfind(" FRAME:" + std::to_string(c.frame) + " ", 0), 0u) << readout();
    probe.boxes.clear();
    for (TMenuItem* item : {form->PrintAsSeenMenu, form->PrinttoFitMenu}) {
        print(item, true);
        ASSERT_EQ(probe.boxes.size(), 1u) << item->Name();
        EXPECT_EQ(probe.boxes[0].text, c.why + "\nNothing was printed.");
        EXPECT_EQ(probe.boxes[0].flags, MB_OK);
        probe.boxes.clear();
        EXPECT_FALSE(printed());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    EXPECT_EQ(probe.printAnswers.size(), 2u) << "no dialog was shown";
}

INSTANTIATE_TEST_SUITE_P(Frames, UnrenderedPrint, testing::ValuesIn(unrenderedFrames),
                         testsupport::PrintedName());

} // namespace
} // namespace movietest
