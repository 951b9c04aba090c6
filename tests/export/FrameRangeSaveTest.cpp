// SPDX-License-Identifier: GPL-3.0-or-later
// Image > Save Images From thou To and Save All N Images on the real form: the names of the files,
// each file byte for byte what Save Image writes for its frame and FFmpeg's frame, the ranges that
// are refused, Cancel in the real progress window, and the failures that stop a range part way.
#include "export/FrameRangeSave.h"

#include "platform/vcl/qt/QtWindow.h"
#include "tests/app/MovieFormFixture.h"
#include "tests/export/FrameSize.h"
#include "tests/export/UnrenderedFrames.h"
#include "tests/support/BmpFile.h"
#include "tests/support/TestNames.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <regex>

using namespace vcl;

namespace movietest {
namespace {

// The width of the number is the digit count of the last frame, so 7 of 2999 becomes 0007 and 0 of
// 100000 becomes 000000. The dot in "/a.b/take" belongs to a folder and the one in ".hidden"
// starts the name, so neither counts as the start of an extension.
TEST(FrameFileName, PutsThePaddedNumberBeforeTheExtension) {
    struct Case {
        const char* chosen;
        std::int32_t frame;
        std::int32_t last;
        const char* name;
    };
    const Case cases[] = {
        {"/takes/shot.bmp", 7, 2999, "/takes/shot_0007.bmp"},
        {"/takes/shot.bmp", 2999, 2999, "/takes/shot_2999.bmp"},
        {"shot.BMP", 10, 19, "shot_10.BMP"},
        {"/a.b/take", 3, 9, "/a.b/take_3"},                 // no extension: none added
        {"/t/x.tar.bmp", 0, 100000, "/t/x.tar_000000.bmp"}, // only the last dot's
        {"/t/.hidden", 5, 12, "/t/.hidden_05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameFileName(c.chosen, c.frame, c.last), c.name);
}

// Dialogs are answered from queues in `responder`, so an answer has to be pushed before the click
// that opens its dialog. Message boxes pile up in `responder.boxes` until a test clears them.
class SaveImages : public MovieFormWithFolder {
protected:
    // Sets the From and To spin edits, then Image > Save Images with `answer` chosen in the save
    // dialog, as a user runs it (errors end in the standard error box).
    void saveRange(const std::string& from, const std::string& to,
                   const std::optional<std::string>& answer) {
        form->FromEdit->SetText(from);
        form->ToEdit->SetText(to);
        form->FrameMenu->Click();
        // A range that is refused before the dialog opens leaves this answer in the queue, and the
        // caller must then clear it or it would answer the next dialog.
        responder.fileAnswers.push_back(answer);
        guarded([&] { form->SaveXtoYmenu->Click(); });
    }
    // Image > Save Image of frame `frame` into `target`.
    void saveOne(int frame, const std::string& target) {
        form->FrameEdit->SetValue(frame);
        responder.fileAnswers.push_back(target);
        guarded([&] { form->SaveImageMenu->Click(); });
    }
    // Emptying the list makes each call report only the boxes since the last one. Boxes without
    // the stop icon fail the flag check here, so tests that expect a plain MB_OK box read
    // `responder.boxes` themselves.
    std::vector<std::string> takeErrors() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : responder.boxes) {
            EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP) << box.text;
            texts.push_back(box.text);
        }
        responder.boxes.clear();
        return texts;
    }
    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order, so they are sorted to be compared
        // with a list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The numbers are not padded, so this fits only ranges whose numbers all have as many digits
    // as the last, such as 10 to 19 or 0 to 8.
    static std::vector<std::string> numbered(const std::string& stem, int from, int to) {
        std::vector<std::string> names;
        for (int n = from; n <= to; ++n)
            names.push_back(stem + "_" + std::to_string(n) + ".bmp");
        return names;
    }
    // Runs `action` on every pass of the event loop while the progress window is up, until it
    // returns true.
    void whileSaving(std::function<bool(QDialog&)> action) {
        // The timer is a child of the form's widget, which deletes it, and the lambda owns the
        // action. This must be set up before saveRange, which does not return until the save has
        // ended.
        auto* timer = new QTimer(vcl::qt::widgetOf(*form));
        QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action)] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget);
                    dialog && dialog->isVisible() && dialog->windowTitle().startsWith("Saving"))
                    if (action(*dialog))
                        timer->stop();
        });
        // An interval of zero fires whenever the event loop has no more events waiting, so the
        // action gets its turns between the steps of the save.
        timer->start(0);
    }
};

struct RangeCase {
    const char* movie;
    WORD bitCount;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RangeCase.
void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.movie;
}

class RangeOfMovie : public SaveImages, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeOfMovie, TenFilesEachWhatSaveImageWritesAndFfmpegsFrame) {
    const std::string movie = testsupport::mediaPath(GetParam().movie);
    open(movie);
    // The range gets a folder of its own so that the listing below holds nothing but its files;
    // single.bmp goes beside that folder.
    std::filesystem::create_directory(path("range"));
    saveRange("10", "19", path("range/shot.bmp"));
    EXPECT_EQ(takeErrors(), std::vector<std::string>{});
    const FileDialogRequest& request = responder.fileRequests.back();
    EXPECT_EQ(request.title, "Save Images 10 thou 19");
    EXPECT_EQ(request.fileName, "*.BMP");
    EXPECT_EQ(request.filter, "Bitmap (*.BMP)|*.BMP");
    ASSERT_EQ(filesIn(path("range")), numbered("shot", 10, 19));

    for (int frame = 10; frame <= 19; ++frame) {
        const std::string file = path("range/shot_" + std::to_string(frame) + ".bmp");
        // Each pass overwrites the same single.bmp, which is compared before the next frame
        // replaces it.
        saveOne(frame, path("single.bmp"));
        EXPECT_EQ(readAll(file), readAll(path("single.bmp"))) << "frame " << frame;
        const testsupport::BmpFile bmp = testsupport::readBmp(file);
        ASSERT_EQ(bmp.error, "") << file;
        EXPECT_EQ(bmp.info.biBitCount, GetParam().bitCount);
        // The comparison sits inside EXPECT_TRUE so that a mismatch prints the frame number and
        // not two whole pixel buffers.
        EXPECT_TRUE(bmp.bgr == testsupport::ffmpegFrame(movie, frame))
            << "frame " << frame << " is not FFmpeg's";
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, RangeOfMovie,
                         testing::Values(RangeCase{"frames_h264.avi", 24}, // 3 B-frames
                                         RangeCase{"range_pal8_160x120.avi", 8}),
                         testsupport::PrintedName());

TEST_F(SaveImages, SaveAllWritesEveryFrameNumberedToTheWidthOfTheLast) {
    open(testsupport::mediaPath("frames_pal8_changes.avi")); // 9 frames, a palette each
    form->FrameMenu->Click();
    EXPECT_EQ(form->SaveAllmenu->Caption(), "Save &All 9 Images");
    responder.fileAnswers.push_back(path("all.bmp"));
    guarded([&] { form->SaveAllmenu->Click(); });
    EXPECT_EQ(takeErrors(), std::vector<std::string>{});
    EXPECT_EQ(responder.fileRequests.back().title, "Save All 9 Images");
    // The last of 9 frames is number 8, one digit, so the names run from all_0.bmp to all_8.bmp
    // without padding. The movie copied in below sorts after them, hence its place at the end of
    // the list.
    std::vector<std::string> expected = numbered("all", 0, 8);
    expected.push_back("frames_pal8_changes.avi");
    std::filesystem::copy(testsupport::mediaPath("frames_pal8_changes.avi"),
                          path("frames_pal8_changes.avi"));
    EXPECT_EQ(filesIn(dir.path()), expected);
    // Saved only after the folder has been listed, since single.bmp would otherwise be one name
    // too many.
    saveOne(5, path("single.bmp"));
    EXPECT_EQ(readAll(path("all_5.bmp")), readAll(path("single.bmp")));
}

TEST_F(SaveImages, ARangeThatIsNoRangeOfTheMovieIsToldAndNothingIsAsked) {
    open(testsupport::mediaPath("frames_h264.avi")); // frames 0 to 44
    // Forgets requests made before the loop, so that the check for no save dialog covers just the
    // refused ranges.
    responder.fileRequests.clear();
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"20", "10", "From frame 20 is after To frame 10; no images were saved."},
        {"40", "45",
         "Frames 40 thou 45 are not all in the movie, whose frames are 0 to 44; no images were "
         "saved."},
        {"-1", "3",
         "Frames -1 thou 3 are not all in the movie, whose frames are 0 to 44; no images were "
         "saved."},
    };
    for (const Case& c : cases) {
        saveRange(c.from, c.to, path("never.bmp"));
        EXPECT_EQ(takeErrors(), std::vector<std::string>{c.message});
        // The path queued by saveRange was not used, as no dialog opened. Left in place, it would
        // be taken ahead of the Cancel answer queued after the loop.
        responder.fileAnswers.clear();
    }
    EXPECT_TRUE(responder.fileRequests.empty()) << "no save dialog for a range that is none";
    EXPECT_TRUE(filesIn(dir.path()).empty());

    saveRange("5", "5", std::nullopt); // Cancel in the dialog
    saveRange("5", "5", "");
    EXPECT_EQ(takeErrors(), std::vector<std::string>{});
    EXPECT_TRUE(filesIn(dir.path()).empty());
    // From equal to To is a valid range of one frame, and its last number, 5, gives a width of one
    // digit.
    saveRange("5", "5", path("one.bmp"));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"one_5.bmp"});
}

TEST_F(SaveImages, CancelPartWayLeavesOnlyWholeFilesOfTheFirstFrames) {
    const std::string movie = everydayMovie(); // 60 frames
    open(movie);
    // The first member of each pair names the way to cancel in failure messages and also names the
    // folder it saves into, so the second way starts from an empty folder.
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> ways{
        {"click",
         [](QDialog& d) {
             QTest::mouseClick(d.findChild<QPushButton*>(), Qt::LeftButton);
         }},
        {"Escape",
         [](QDialog& d) {
             QTest::keyClick(&d, Qt::Key_Escape);
         }},
    };
    for (const auto& [way, cancel] : ways) {
        const std::string folder = path(way);
        std::filesystem::create_directory(folder);
        whileSaving([&, cancel = cancel](QDialog& dialog) {
            // Waiting for two files makes sure the cancel comes part way; returning false keeps
            // the timer running for another look.
            if (filesIn(folder).size() < 2)
                return false;
            // The main window waits meanwhile: a click on its last-frame button, sent as the
            // window system sends it, does nothing.
            QWidget* end = vcl::qt::widgetOf(*form->EndBtn);
            // The click goes to the window handle and not to the button's widget, so that it
            // passes through Qt's input handling, where a modal window blocks it. The handle
            // covers the whole window, hence the mapping of the point from button to window
            // coordinates.
            QTest::mouseClick(end->window()->windowHandle(), Qt::LeftButton, {},
                              end->mapTo(end->window(), QPoint(end->width() / 2, 5)));
            cancel(dialog);
            return true;
        });
        saveRange("0", "59", folder + "/frame.bmp");
        pump();
        // Still at frame 0, so the click on the last-frame button took effect neither during the
        // save nor after it.
        EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0") << way;
        EXPECT_EQ(takeErrors(), std::vector<std::string>{}) << way;
        const std::vector<std::string> written = filesIn(folder);
        EXPECT_GE(written.size(), 2u) << way;
        EXPECT_LT(written.size(), 20u) << way << ": Cancel stops within a few frames";
        std::vector<std::string> expected;
        // The expected names follow from the count alone: with 3 files they must be frame_00,
        // frame_01 and frame_02, two digits because the last frame asked for is 59. A gap or a
        // stray file makes the lists differ.
        for (std::size_t n = 0; n < written.size(); ++n)
            expected.push_back("frame_" + std::string(n < 10 ? "0" : "") + std::to_string(n) +
                               ".bmp");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected) << way << ": the first frames, and no temporary file";
        for (std::size_t n = 0; n < written.size(); ++n) {
            const testsupport::BmpFile bmp = testsupport::readBmp(folder + "/" + expected[n]);
            EXPECT_EQ(bmp.error, "") << expected[n];
        }
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

// Byte offsets of the video chunks of an uncompressed movie of `frameBytes` per frame.
std::vector<std::size_t> videoChunks(const std::string& bytes, std::uint32_t frameBytes) {
    std::vector<std::size_t> chunks;
    // The three letters match both 00db and 00dc, the chunk names of stream 0. They also match
    // index entries and chance bytes in pixel data, which the size test weeds out: an index entry
    // has its flags, not a size, after the name.
    for (std::size_t at = bytes.find("00d"); at != std::string::npos;
         at = bytes.find("00d", at + 1)) {
        std::uint32_t size = 0;
        // A match too near the end to have a size field leaves the size at 0 and is dropped. The
        // copy avoids reading a 32-bit value from an unaligned address.
        if (at + 8 <= bytes.size())
            std::memcpy(&size, bytes.data() + at + 4, 4);
        if (size == frameBytes)
            chunks.push_back(at);
    }
    return chunks;
}

TEST_F(SaveImages, WhatStopsARangePartWayIsToldWithTheFileOrFrame) {
    struct Case {
        const char* name;
        // Runs when the movie is open and the folder exists, but before the save starts.
        std::function<void(const std::string& folder, const std::string& movie)> arrange;
        std::string message; // from the folder on
        UINT flags;
        std::size_t saved; // at least
    };
    const Case cases[] = {
        {"folder gone",
         [](const std::string& folder, const std::string&) { std::filesystem::remove(folder); },
         "/shot_10.bmp: No such file or directory.\n0 of 10 images were saved.",
         MB_OK | MB_ICONSTOP, 0},
        {"disk full",
         [](const std::string& folder, const std::string&) {
             // Writing to /dev/full fails with "no space left" on Linux. With the link in the
             // place of frame 13, frames 10, 11 and 12 are saved first, hence the 3.
             std::filesystem::create_symlink("/dev/full", folder + "/shot_13.bmp");
         },
         "/shot_13.bmp: No space left on device.\n", MB_OK | MB_ICONSTOP, 3},
        {"frame unreadable",
         [](const std::string&, const std::string& movie) {
             // The file loses the chunks from frame 13 on while the movie is open.
             const auto chunks = videoChunks(readAll(movie), 320 * 240 * 3);
             // chunks[13] is used next, so at least 14 chunks are needed.
             ASSERT_GT(chunks.size(), 13u);
             // The cut leaves the 8-byte chunk header and 92 of the 230400 bytes of frame 13,
             // while frames 0 to 12 stay whole.
             std::filesystem::resize_file(movie, chunks[13] + 100);
         },
         "Frame 13 could not be read from the AVI File: its data cannot be decoded, or the file "
         "was changed or cut short after it was opened.\n3 of 10 images were saved.",
         MB_OK, 3},
    };
    for (const Case& c : cases) {
        // Every case works on its own copy, because one of them truncates the movie.
        const std::string movie = path(testsupport::testName(c.name) + ".avi");
        std::filesystem::copy(testsupport::mediaPath("rawvideo_bgr24.avi"), movie);
        open(movie);
        const std::string folder = path(testsupport::testName(c.name));
        std::filesystem::create_directory(folder);
        c.arrange(folder, movie);
        saveRange("10", "19", folder + "/shot.bmp");
        ASSERT_EQ(responder.boxes.size(), 1u) << c.name;
        const MessageBoxRequest box = responder.boxes.front();
        responder.boxes.clear();
        EXPECT_EQ(box.flags, c.flags) << c.name;
        // A plain box is compared whole. For the others, rfind from position 0 matches only at the
        // start of the text, so what follows the expected beginning is left to the count check
        // below.
        if (c.flags == MB_OK)
            EXPECT_EQ(box.text, c.message);
        else
            EXPECT_EQ(box.text.rfind(std::string(c.saved ? "Cannot write file "
                                                         : "Cannot create "
                                                           "file ") +
                                         folder + c.message,
                                     0),
                      0u)
                << box.text;
        // Listing a folder that has been removed would throw.
        if (!std::filesystem::exists(folder))
            continue;
        std::size_t whole = 0;
        for (const std::string& name : filesIn(folder)) {
            EXPECT_TRUE(std::regex_match(name, std::regex("shot_1[0-9]\\.bmp"))) << name;
            // The link leads to /dev/full, which reads as endless zero bytes, so it is neither
            // opened nor counted as an image.
            if (std::filesystem::is_symlink(folder + "/" + name))
                continue;
            EXPECT_EQ(testsupport::readBmp(folder + "/" + name).error, "") << name;
            ++whole;
        }
        EXPECT_GE(whole, c.saved) << c.name;
        // The number told to the user must equal the whole files found. The leading line break
        // keeps a count of 3 from matching inside 13.
        EXPECT_NE(box.text.find("\n" + std::to_string(whole) + " of 10 images were saved."),
                  std::string::npos)
            << box.text;
        for (std::size_t n = 10; n < 10 + c.saved; ++n)
            EXPECT_TRUE(std::filesystem::exists(folder + "/shot_" + std::to_string(n) + ".bmp"));
    }
}

class UnrenderedRange : public SaveImages, public testing::WithParamInterface<UnrenderedFrame> {};

TEST_P(UnrenderedRange, IsToldAsSaveImageTellsItAndNothingIsWrittenOrCopied) {
    const UnrenderedFrame& c = GetParam();
    const std::string movie = c.make(dir.path() + "/");
    open(movie);
    c.afterOpen(movie);
    std::filesystem::create_directory(path("out"));
    const std::string from = std::to_string(c.frame);
    // Frames c.frame to c.frame + 2 make three, and the first already fails, hence "0 of 3".
    saveRange(from, std::to_string(c.frame + 2), path("out/shot.bmp"));
    form->FrameEdit->SetValue(c.frame);
    guarded([&] { form->CopyImageMenu->Click(); });
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : responder.boxes) {
        EXPECT_EQ(box.flags, UINT(MB_OK)) << box.text;
        texts.push_back(box.text);
    }
    // Two boxes in the order of the commands, first the range save and then the copy, both opening
    // with the same reason.
    EXPECT_EQ(texts, (std::vector<std::string>{c.why + "\n0 of 3 images were saved.",
                                               c.why + "\nNothing was copied."}));
    EXPECT_TRUE(filesIn(path("out")).empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

INSTANTIATE_TEST_SUITE_P(Movies, UnrenderedRange, testing::ValuesIn(unrenderedFrames),
                         testsupport::PrintedName());

} // namespace
} // namespace movietest
