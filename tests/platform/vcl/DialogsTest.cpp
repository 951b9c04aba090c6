// SPDX-License-Identifier: GPL-3.0-or-later
// The open, save and print dialog components: the "Name|pattern" filter, patterns that match
// regardless of case in the Qt widget set's real file dialog, FileName, Title and DefaultExt, and
// the answers a responder gives in place of the real dialogs.
#include "platform/vcl/Dialogs.h"

#include "ToolkitFixture.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/FileDialog.h"
#include "platform/vcl/qt/QtPrinter.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <fstream>

using namespace vcl;

namespace {

using DialogsTest = ToolkitTest;

// The expected entries show the parsing rules: names and patterns come in pairs split at "|", and
// a pattern list may be split by ";" or by spaces. "*.avi; *.AVI;*.mov" yields three patterns with
// the blank dropped and the letter case kept. An empty filter, or a name with no pattern after it,
// yields no entries.
TEST(Filter, SplitsNamesAndPatternLists) {
    using Entries = std::vector<std::pair<std::string, std::vector<std::string>>>;
    struct Case {
        const char* filter;
        Entries entries;
    };
    const Case cases[] = {
        {"AVI File (*.AVI)|*.AVI", {{"AVI File (*.AVI)", {"*.AVI"}}}},
        {"Bitmap (*.BMP)|*.BMP|All files|*.*",
         {{"Bitmap (*.BMP)", {"*.BMP"}}, {"All files", {"*.*"}}}},
        {"Movies|*.avi; *.AVI;*.mov", {{"Movies", {"*.avi", "*.AVI", "*.mov"}}}},
        {"Pictures|*.bmp *.DIB", {{"Pictures", {"*.bmp", "*.DIB"}}}},
        {"", {}},
        {"A name without a pattern", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFilter(c.filter), c.entries) << c.filter;
}

// "*" may stand for nothing, so ".avi" matches "*.AVI", while "?" stands for exactly one
// character, so "ab.bmp" fails "?.BMP". The dot in "*.*" is literal: "noextension" does not match,
// unlike in the Windows convention where "*.*" means all files.
TEST(Filter, PatternsMatchRegardlessOfCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"movie.avi", "*.AVI", true},     {"MOVIE.AVI", "*.avi", true},
        {"Movie.Avi", "*.AVI", true},     {"movie.avi.txt", "*.AVI", false},
        {"movieavi", "*.AVI", false},     {".avi", "*.AVI", true},
        {"a.bmp", "?.BMP", true},         {"ab.bmp", "?.BMP", false},
        {"frame.bmp", "*.*", true},       {"noextension", "*.*", false},
        {"take2.avi", "take*.avi", true}, {"a.b.c.avi", "*.*.avi", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// The names Qt's real dialog lists in `dir`, once its model has read the folder's `entries`.
QStringList listed(QFileDialog& dialog, const QString& dir, int entries) {
    // The dialog's view shows a proxy model laid over the file system model. The source tells when
    // the folder has been read, and the proxy tells which names remain after filtering, so both
    // are needed here.
    auto* proxy = dialog.proxyModel();
    auto* model = qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : nullptr);
    if (!model)
        return {};
    const QModelIndex sourceRoot = model->index(dir);
    // QFileSystemModel reads folders in the background, so the rows arrive while events are
    // processed. The count is taken on the source model, where files hidden by the filter still
    // count: `entries` is the number of everything in the folder, not of the names expected. On a
    // timeout the returned text matches no expected list and so shows up in the failure message.
    if (!QTest::qWaitFor([&] { return model->rowCount(sourceRoot) >= entries; }))
        return {"(the folder was not read)"};
    const QModelIndex root = proxy->mapFromSource(sourceRoot);
    QStringList names;
    for (int row = 0; row < proxy->rowCount(root); ++row)
        names << proxy->index(row, 0, root).data().toString();
    // The order of the view does not matter to the callers. This sort is case-sensitive, which
    // puts "SHOUT.AVI" before "movie.avi", and expected lists must be written in that order or
    // sorted the same way.
    names.sort();
    return names;
}

TEST_F(DialogsTest, TheRealOpenDialogListsFilesWhosePatternDiffersInCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before a dialog reads the folder.
    for (const char* name : {"movie.avi", "SHOUT.AVI", "notes.txt", "frame.bmp"})
        std::ofstream(dir.filePath(name).toStdString()) << "x";
    // The folder has no extension that fits a pattern, yet it is expected in each list below:
    // filters hide files, not the folders a user needs to move through.
    QDir(dir.path()).mkdir("takes");

    struct Case {
        const char* filter;
        int index;
        QStringList names;
    };
    // The filter index counts from 1. The last two rows share one filter string, where index 1
    // picks "*.BMP" and index 2 picks "*.avi", which must also find "SHOUT.AVI".
    const Case cases[] = {
        {"AVI File (*.AVI)|*.AVI", 1, {"SHOUT.AVI", "movie.avi", "takes"}},
        {"Bitmap (*.BMP)|*.BMP|AVI File (*.AVI)|*.avi", 1, {"frame.bmp", "takes"}},
        {"Bitmap (*.BMP)|*.BMP|AVI File (*.AVI)|*.avi", 2, {"SHOUT.AVI", "movie.avi", "takes"}},
    };
    for (const Case& c : cases) {
        FileDialogRequest open;
        open.filter = c.filter;
        open.filterIndex = c.index;
        open.initialDir = dir.path().toStdString();
        auto dialog = qt::createFileDialog(open);
        // Five entries are awaited: the four files and the folder "takes", whichever of them the
        // filter lets through.
        EXPECT_EQ(listed(*dialog, dir.path(), 5), c.names) << c.filter << " #" << c.index;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile) << "a name that does not exist too";
    }
}

TEST_F(DialogsTest, AWildcardInTheNameBoxFiltersTheRealSaveDialogInsteadOfNamingAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"frame.bmp", "SHOT.BMP", "sound.WAV", "notes.txt"})
        std::ofstream(dir.filePath(name).toStdString()) << "x";
    FileDialogRequest save;
    save.save = true;
    save.filter = "Bitmap (*.BMP)|*.BMP";
    // The offered name is itself a wildcard. It must appear in the name box as it stands and act
    // as a filter, not as the name of a file to save.
    save.fileName = "*.BMP";
    save.initialDir = dir.path().toStdString();
    auto dialog = qt::createFileDialog(save);
    QString chosen;
    // `chosen` stays empty until the dialog accepts a file, which lets the checks below tell a
    // wildcard that was applied from one that was taken for a name.
    QObject::connect(dialog.get(), &QFileDialog::fileSelected,
                     [&](const QString& file) { chosen = file; });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // "fileNameEdit" is the object name of the line edit inside Qt's own file dialog. A native
    // platform dialog has no such child, so the assertion after this also proves that the widget
    // dialog is in use.
    auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(nameBox->text(), "*.BMP");
    EXPECT_EQ(listed(*dialog, dir.path(), 4), QStringList({"SHOT.BMP", "frame.bmp"}));

    struct Case {
        const char* typed;
        QStringList names;
    };
    const Case cases[] = {
        {"*.BMP", {"SHOT.BMP", "frame.bmp"}},
        {"*.wav", {"sound.WAV"}},
        {"*.TXT;*.bmp", {"SHOT.BMP", "frame.bmp", "notes.txt"}},
        {"?????.*", {"frame.bmp", "sound.WAV", "notes.txt"}},
    };
    for (const Case& c : cases) {
        nameBox->setFocus();
        // Selecting the old text makes the typed pattern replace it instead of being added to it.
        nameBox->selectAll();
        QTest::keyClicks(nameBox, c.typed);
        QTest::keyClick(nameBox, Qt::Key_Return);
        QStringList names = listed(*dialog, dir.path(), 4);
        QStringList expected = c.names;
        // The table lists names in reading order, so they are sorted as `listed` sorts its result
        // before the two are compared.
        expected.sort();
        EXPECT_EQ(names, expected) << c.typed;
        EXPECT_TRUE(dialog->isVisible()) << c.typed << " closed the dialog";
        EXPECT_TRUE(chosen.isEmpty()) << c.typed << " was taken for a file name";
    }

    // A folder before the wildcard is gone to.
    QDir(dir.path()).mkdir("takes");
    // The folder is made only now, after the loop, because the lists expected there hold the four
    // files and no folder.
    std::ofstream(dir.filePath("takes/TAKE1.BMP").toStdString()) << "x";
    nameBox->selectAll();
    QTest::keyClicks(nameBox, "takes/*.bmp");
    QTest::keyClick(nameBox, Qt::Key_Return);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which would make two spellings of one folder differ.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
              QDir(dir.filePath("takes")).canonicalPath());
    // The folder part is used up by the move, and the wildcard part stays in the box as the filter
    // in force.
    EXPECT_EQ(nameBox->text(), "*.bmp");
    EXPECT_EQ(listed(*dialog, dir.filePath("takes"), 1), QStringList({"TAKE1.BMP"}));
    EXPECT_TRUE(chosen.isEmpty());

    // A name without a wildcard ends the dialog as usual. It is resolved against the folder just
    // entered, and it stays "still" because this request sets no default extension.
    nameBox->selectAll();
    QTest::keyClicks(nameBox, "still");
    QTest::keyClick(nameBox, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QFileInfo(chosen).absoluteFilePath(), QDir(dir.filePath("takes")).filePath("still"));
}

TEST_F(DialogsTest, TheRealDialogShowsTitleFolderNameAndSuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDialogRequest save;
    save.save = true;
    save.filter = "Bitmap (*.BMP)|*.BMP";
    save.title = "Save Frame";
    save.defaultExt = "BMP";
    // The request has no initial folder, so the dialog has to take its folder from the path in the
    // file name.
    save.fileName = dir.filePath("frame0.bmp").toStdString();
    auto dialog = qt::createFileDialog(save);
    EXPECT_EQ(dialog->windowTitle(), "Save Frame");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(dialog->defaultSuffix(), "BMP");
    // The file-name box offers the name without its folder.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(nameBox->text(), "frame0.bmp");

    // A request left at its defaults is an open dialog, and an empty title falls back to "Open" or
    // "Save As" according to `save`.
    EXPECT_EQ(qt::createFileDialog({})->windowTitle(), "Open");
    FileDialogRequest untitledSave;
    untitledSave.save = true;
    EXPECT_EQ(qt::createFileDialog(untitledSave)->windowTitle(), "Save As");
}

// The real dialogs, run by Execute: the name offered is selected once the dialog shows, so that
// typing replaces it, and a name that does not exist is accepted for the program to report.
TEST_F(DialogsTest, TheRealDialogSelectsTheOfferedNameAndTakesAnyTypedName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::ofstream(dir.filePath("movie.avi").toStdString()) << "x";
    TOpenDialog open(nullptr);
    TSaveDialog save(nullptr);
    // The cast gives both list elements one type, which the braced list needs. Each dialog then
    // goes through the same steps by way of the base class.
    for (TOpenDialog* dialog : {&open, static_cast<TOpenDialog*>(&save)}) {
        dialog->SetFilter("AVI File (*.AVI)|*.AVI");
        dialog->SetFileName(dir.filePath("movie.avi").toStdString());
        QString selected;
        bool typed = false;
        // Execute blocks in its own event loop, so the dialog is driven by a timer that fires
        // inside that loop. It works in two stages: wait for the name box and type, then watch
        // that the dialog closes.
        QTimer poll;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool late = std::chrono::steady_clock::now() >= deadline;
            if (typed) {
                // Whatever is still open then (a warning, the dialog) is cancelled: a fault fails
                // the test instead of hanging it.
                if (auto* open = qobject_cast<QDialog*>(modal); open && late)
                    open->reject();
                return;
            }
            auto* shown = qobject_cast<QFileDialog*>(modal);
            // Typing starts when the box has both focus and a selection. Past the deadline it
            // starts anyway, so that a selection that never came is reported by the check of
            // `selected`.
            auto* nameBox = shown ? shown->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            // A user types once the box has the focus.
            if (!nameBox || (!(nameBox->hasFocus() && nameBox->hasSelectedText()) && !late))
                return;
            // Set before the keys are sent, so that later ticks go to the cancelling branch and
            // the name is typed once. The new deadline gives the dialog five seconds to close.
            typed = true;
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The selection has to be read first, since typing replaces it.
            selected = nameBox->selectedText();
            QTest::keyClicks(nameBox, "typo.avi");
            // From outside this handler, so that it can cancel a warning that Return brings up.
            QTimer::singleShot(0, nameBox, [nameBox] { QTest::keyClick(nameBox, Qt::Key_Return); });
        });
        poll.start(10);
        const bool chosen = dialog->Execute();
        poll.stop();
        EXPECT_EQ(selected, "movie.avi") << dialog->ClassName();
        EXPECT_TRUE(chosen) << dialog->ClassName();
        EXPECT_EQ(dialog->FileName(), dir.filePath("typo.avi").toStdString())
            << dialog->ClassName() << ": the typed name replaces the offered one";
    }
}

TEST_F(DialogsTest, ExecuteAsksTheResponderAndAppendsTheDefaultExtension) {
    testsupport::RecordingResponder responder;
    TSaveDialog save(nullptr);
    save.SetFilter("Wave File (*.WAV)|*.WAV");
    save.SetDefaultExt("WAV");
    save.SetTitle("Save Audio");
    save.SetFileName("first.wav");
    struct Case {
        std::optional<std::string> answer;
        bool chosen;
        const char* fileName;
    };
    // The rows run on one dialog, so their order matters: the cancelled row expects the name left
    // by the row before it. In "/tmp/take.2/sound" the dot belongs to the folder, so the name
    // counts as having no extension and gets ".WAV", while "/tmp/sound.wav" already has one and is
    // kept.
    const Case cases[] = {
        {"/tmp/sound", true, "/tmp/sound.WAV"},
        {"/tmp/sound.wav", true, "/tmp/sound.wav"},
        {"/tmp/take.2/sound", true, "/tmp/take.2/sound.WAV"},
        {std::nullopt, false, "/tmp/take.2/sound.WAV"}, // Cancel keeps the last name
    };
    for (const Case& c : cases) {
        responder.fileAnswers.push_back(c.answer);
        EXPECT_EQ(save.Execute(), c.chosen);
        EXPECT_EQ(save.FileName(), c.fileName);
    }
    ASSERT_EQ(responder.fileRequests.size(), 4u);
    const FileDialogRequest& first = responder.fileRequests[0];
    EXPECT_TRUE(first.save);
    EXPECT_EQ(first.title, "Save Audio");
    EXPECT_EQ(first.filter, "Wave File (*.WAV)|*.WAV");
    EXPECT_EQ(first.fileName, "first.wav");
    EXPECT_EQ(first.defaultExt, "WAV");
    // The second request carries the name with the extension appended, not the bare answer
    // "/tmp/sound".
    EXPECT_EQ(responder.fileRequests[1].fileName, "/tmp/sound.WAV") << "the last choice is offered";

    // Without a default extension the name is taken as chosen.
    TOpenDialog open(nullptr);
    responder.fileAnswers.push_back("/tmp/movie");
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), "/tmp/movie");
    EXPECT_FALSE(responder.fileRequests.back().save);
}

TEST_F(DialogsTest, TheRealPrintDialogEditsThePrinterObjectsSettings) {
    QPrinter& printer = vcl::qt::qprinterOf(*Printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/tmp/stillpick-dialog-test.pdf");
    // The printer object is shared beyond this test, so its orientation is kept here and put back
    // at the end.
    const auto orientation = Printer->Orientation();
    struct Case {
        bool accept;
        TPrinterOrientation chosen;
    };
    // The rejected row sets no orientation and expects the landscape accepted before it to remain.
    // The last row then proves that an accepted change works in the other direction too.
    const Case cases[] = {{true, poLandscape}, {false, poLandscape}, {true, poPortrait}};
    for (const Case& c : cases) {
        QPrinter* shown = nullptr;
        // The dialog is modal: it is answered from the event loop it runs. The orientation is set
        // on the printer it edits, as its own orientation buttons would.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->printer();
            EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
            EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
            if (!c.accept) {
                dialog->reject();
                return;
            }
            shown->setPageOrientation(c.chosen == poLandscape ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
            // The qualified call goes past QPrintDialog's own override and simply ends the dialog
            // as accepted, so the orientation set just above is what Execute finds.
            dialog->QDialog::accept();
        });
        TPrintDialog print(nullptr);
        EXPECT_EQ(print.Execute(), c.accept);
        EXPECT_EQ(shown, &printer) << "the dialog shows the printer object's printer";
        // The settings accepted stay with the printer object for the next print.
        EXPECT_EQ(Printer->Orientation(), c.chosen);
    }
    Printer->SetOrientation(orientation);
    printer.setOutputFileName({});
}

TEST_F(DialogsTest, ThePrintDialogTakesTheRespondersAnswer) {
    testsupport::RecordingResponder responder;
    TPrintDialog print(nullptr);
    // One answer is used up by each Execute, in this order, and the third call finds the list
    // empty.
    responder.printAnswers = {true, false};
    EXPECT_TRUE(print.Execute());
    EXPECT_FALSE(print.Execute());
    EXPECT_FALSE(print.Execute()) << "no answer left: cancelled";
}

} // namespace
