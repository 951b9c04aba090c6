// SPDX-License-Identifier: GPL-3.0-or-later
// Image > Save Image on the real form: the menu's captions, the save dialog's title and name, the
// saved bitmap against FFmpeg's decoding of the same frame (read back by our own reader and by
// ImageMagick), the frame stretched to the file's frame size, and the errors of writing the file.
#include "tests/app/MovieFormFixture.h"
#include "tests/export/FrameSize.h"
#include "tests/export/UnrenderedFrames.h"
#include "tests/support/BmpFile.h"
#include "tests/support/Process.h"
#include "tests/support/ResourceLimit.h"
#include "tests/support/TestNames.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace vcl;

namespace movietest {
namespace {

// Drives Image > Save Image through the form and checks what reaches the disk and the user. A test
// opens a movie, goes to a frame and calls save(), which queues the dialog's answer and clicks the
// menu entry; the test then looks at the recorded dialog requests, the message boxes, the cursor
// and the files in its folder. The answer has to be queued before the click, because the dialog is
// answered while the click runs. SavedFrame and UnrenderedSave add parameters to this fixture, for
// frames that can be saved and frames that cannot.
class SaveImage : public MovieFormWithFolder {
protected:
    // Image > Save Image with `answer` chosen in the save dialog, as a user runs it (errors end in
    // the standard error box).
    void save(const std::optional<std::string>& answer) {
        responder.fileAnswers.push_back(answer);
        guarded([&] { form->SaveImageMenu->Click(); });
    }
    void goTo(int frame) { form->FrameEdit->SetValue(frame); }
    // The standard error boxes shown since the last call.
    std::vector<std::string> takeErrors() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : responder.boxes) {
            EXPECT_EQ(box.caption, "Stillpick 1");
            EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP) << box.text;
            texts.push_back(box.text);
        }
        // Clearing the boxes lets the next call return the new errors alone, so a test can check
        // one save after another.
        responder.boxes.clear();
        return texts;
    }
};

TEST_F(SaveImage, OpeningTheMenuRewritesTheThreeSaveCaptionsAndLeavesTheirStates) {
    // 15 frames a second for 124 seconds make 1860 frames, numbered 0 to 1859.
    open(testsupport::mediaPath("readout_15fps_124s.avi"));
    struct Case {
        const char* from;
        const char* to;
        const char* range;
    };
    // The limits are shown as they were typed: "-3" stays -3 although it is below the first frame
    // and below the "from" value of 12.
    const Case cases[] = {
        {"10", "250", "Save &Images 10 thou 250"},
        {"0", "1859", "Save &Images 0 thou 1859"},
        {"", "x7", "Save &Images 0 thou 0"}, // texts that are no integer give the minimum
        {"+12", "-3", "Save &Images 12 thou -3"},
    };
    for (const Case& c : cases) {
        form->FromEdit->SetText(c.from);
        form->ToEdit->SetText(c.to);
        // The captions are rewritten by this click, so it has to follow the two SetText() calls.
        form->FrameMenu->Click();
        EXPECT_EQ(form->SaveImageMenu->Caption(), "&Save Image ");
        EXPECT_EQ(form->SaveXtoYmenu->Caption(), c.range);
        EXPECT_EQ(form->SaveAllmenu->Caption(), "Save &All 1860 Images");
        EXPECT_TRUE(form->SaveImageMenu->Enabled());
        // The entries that save more, or copy, go with Save Image.
        EXPECT_TRUE(form->SaveXtoYmenu->Enabled());
        EXPECT_TRUE(form->SaveAllmenu->Enabled());
        EXPECT_TRUE(form->CopyImageMenu->Enabled());
    }
    // A second movie shows that the count follows the open file and is not kept from the first
    // one.
    open(everydayMovie());
    form->FrameMenu->Click();
    EXPECT_EQ(form->SaveAllmenu->Caption(), "Save &All 60 Images");
}

TEST_F(SaveImage, TheDialogIsTitledWithTheFrameAndOffersStarBmpEveryTime) {
    open(testsupport::mediaPath("readout_15fps_124s.avi"));
    struct Case {
        int frame;
        std::optional<std::string> answer;
        const char* title;
    };
    // The cases run in one form, one after another, so an answer that was remembered would show up
    // as the next dialog's file name.
    const Case cases[] = {
        {0, path("first.bmp"), "Save Image 0"},
        {1234, std::nullopt, "Save Image 1234"},
        {1859, "", "Save Image 1859"},
        {7, path("again"), "Save Image 7"},
    };
    for (const Case& c : cases) {
        goTo(c.frame);
        save(c.answer);
        // back() on an empty list is undefined, so the test stops here if no dialog was shown.
        ASSERT_FALSE(responder.fileRequests.empty());
        const FileDialogRequest& request = responder.fileRequests.back();
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.fileName, "*.BMP") << "after " << request.title;
        EXPECT_EQ(request.filter, "Bitmap (*.BMP)|*.BMP");
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    EXPECT_TRUE(responder.boxes.empty());
    // Cancel and an empty name write nothing; a name without an extension is used as it is.
    EXPECT_EQ(filesInDir(), std::vector<std::string>({"again", "first.bmp"}));
}

TEST_F(SaveImage, AnExistingFileIsReplacedWithoutAQuestion) {
    open(everydayMovie());
    const std::string target = path("frame.bmp");
    // The unnamed stream is closed at the end of the statement, so the older text is on disk
    // before the save.
    std::ofstream(target) << "an older file, longer than nothing";
    save(target);
    EXPECT_TRUE(responder.boxes.empty());
    EXPECT_EQ(testsupport::readBmp(target).error, "");
    EXPECT_EQ(filesInDir(), std::vector<std::string>({"frame.bmp"}));
}

// One frame to save and what its bitmap must be. `reference` also picks the extra checks: "pal8"
// compares the colour table, "gray" the grey ramp and the indices, and "bgr24" adds none.
struct SavedCase {
    const char* file;
    int frame;
    int width;
    int height;
    WORD bitCount;
    const char* reference; // FFmpeg's pixel format of the frame as stored
};

// googletest finds this overload through the argument's type and prints a case by file and frame
// instead of as raw bytes.
void PrintTo(const SavedCase& c, std::ostream* out) {
    *out << c.file << " frame " << c.frame;
}

class SavedFrame : public SaveImage, public testing::WithParamInterface<SavedCase> {};

// FFmpeg's colour table of a pal8 frame (blue, green, red, alpha words after the indices).
std::vector<std::array<std::uint8_t, 3>> ffmpegPalette(const std::vector<std::uint8_t>& pal8,
                                                       std::size_t pixels) {
    std::vector<std::array<std::uint8_t, 3>> table;
    // For a frame of 67 x 43 the table starts at byte 2881, after one index for each pixel. An
    // incomplete entry at the end is left out, and data that ends with the indices gives an empty
    // table.
    for (std::size_t i = pixels; i + 4 <= pal8.size(); i += 4)
        table.push_back({pal8[i], pal8[i + 1], pal8[i + 2]});
    return table;
}

TEST_P(SavedFrame, HoldsFfmpegsPixelsAtTheFileFrameSize) {
    const SavedCase& c = GetParam();
    const std::string movie = testsupport::mediaPath(c.file);
    open(movie);
    goTo(c.frame);
    const std::string target = path("still.bmp");
    save(target);
    EXPECT_TRUE(responder.boxes.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);

    const testsupport::BmpFile bmp = testsupport::readBmp(target);
    ASSERT_EQ(bmp.error, "");
    EXPECT_EQ(bmp.width(), c.width);
    EXPECT_EQ(bmp.height(), c.height);
    EXPECT_EQ(bmp.info.biBitCount, c.bitCount);
    // This is the comparison that applies to every case, paletted ones included: both sides are
    // expanded to three bytes a pixel without row padding, 67 * 43 * 3 = 8643 bytes for the
    // odd-sized movies.
    const std::vector<std::uint8_t> bgr = testsupport::ffmpegFrame(movie, c.frame, "bgr24");
    ASSERT_EQ(bgr.size(), std::size_t(c.width) * c.height * 3);
    // Comparing inside EXPECT_TRUE makes a failure print the short message and not the contents of
    // two large vectors.
    EXPECT_TRUE(bmp.bgr == bgr) << "the pixels differ from FFmpeg's";

    const std::size_t pixels = std::size_t(c.width) * c.height;
    if (std::string(c.reference) == "pal8") {
        const auto table = ffmpegPalette(testsupport::ffmpegFrame(movie, c.frame, "pal8"), pixels);
        // The bitmap may hold fewer colours than FFmpeg's table, but not more, since the loop
        // reads table[i] for each of the bitmap's colours.
        ASSERT_GE(table.size(), bmp.colours.size());
        for (std::size_t i = 0; i < bmp.colours.size(); ++i) {
            const RGBQUAD& e = bmp.colours[i];
            // The entry is put together as blue, green, red to match ffmpegPalette(). The outer
            // parentheses keep the commas from splitting the macro's arguments.
            EXPECT_EQ((std::array<std::uint8_t, 3>{e.rgbBlue, e.rgbGreen, e.rgbRed}), table[i])
                << "colour " << i;
        }
    } else if (std::string(c.reference) == "gray") {
        // Entry i must be the grey of level i. An index is then the grey level itself, which is
        // why the indices can be compared directly with FFmpeg's gray bytes.
        ASSERT_EQ(bmp.colours.size(), 256u);
        for (std::size_t i = 0; i < 256; ++i)
            EXPECT_TRUE(bmp.colours[i].rgbRed == i && bmp.colours[i].rgbGreen == i &&
                        bmp.colours[i].rgbBlue == i)
                << "grey " << i;
        EXPECT_TRUE(bmp.indices == testsupport::ffmpegFrame(movie, c.frame, "gray"));
    }

    // ImageMagick reads it as a Windows 3 bitmap of that size, without a warning.
    const auto identify =
        testsupport::runProcess({"sh", "-c", "exec identify -regard-warnings \"$0\" 2>&1", target});
    // The path reaches the shell as $0, so it is not parsed as part of the command, and 2>&1 puts
    // the messages of identify into the output searched below.
    EXPECT_EQ(identify.exitCode, 0) << identify.output;
    EXPECT_NE(
        identify.output.find(" BMP3 " + std::to_string(c.width) + "x" + std::to_string(c.height)),
        std::string::npos)
        << identify.output;
    // Leaving out the first letter matches both "Warning" and "warning".
    EXPECT_EQ(identify.output.find("arning"), std::string::npos) << identify.output;
}

// The sizes are those of the stored frames. The cases cover raw and compressed video, widths that
// need row padding, and 24-bit as well as 8-bit bitmaps.
INSTANTIATE_TEST_SUITE_P(Movies, SavedFrame,
                         testing::Values(SavedCase{"rawvideo_bgr24.avi", 3, 320, 240, 24, "bgr24"},
                                         // Rows of 201 bytes, padded to 204.
                                         SavedCase{"frames_bgr24_odd.avi", 9, 67, 43, 24, "bgr24"},
                                         SavedCase{"frames_mjpeg.avi", 4, 320, 240, 24, "bgr24"},
                                         SavedCase{"frames_h264.avi", 17, 320, 240, 24, "bgr24"},
                                         SavedCase{"frames_pal8.avi", 2, 67, 43, 8, "pal8"},
                                         // Each frame brings a colour table of its own.
                                         SavedCase{"frames_pal8_changes.avi", 5, 64, 48, 8, "pal8"},
                                         SavedCase{"frames_gray.avi", 6, 67, 43, 8, "gray"}),
                         testsupport::PrintedName());

TEST_F(SaveImage, TheFrameIsStretchedToTheFileFrameSize) {
    const std::string movie = path("twice.avi");
    // The copy states 134 x 86 for frames stored as 67 x 43, exactly twice each way, so the
    // expected value of each pixel is known without any interpolation.
    copyWithFrameSize(testsupport::mediaPath("frames_bgr24_odd.avi"), movie, 134, 86);
    open(movie);
    const std::string target = path("twice.bmp");
    save(target);
    const testsupport::BmpFile bmp = testsupport::readBmp(target);
    ASSERT_EQ(bmp.error, "");
    ASSERT_EQ(bmp.width(), 134);
    ASSERT_EQ(bmp.height(), 86);
    // The reference is taken at the stored size; the doubling is done by the halved coordinates in
    // the loop.
    const ReferenceFrame frame = referenceFrame(movie, 0, 67, 43);
    ASSERT_EQ(frame.bgr.size(), 67u * 43 * 3);
    // Wrong pixels are counted so that a bad picture gives one failure and not up to 134 * 86 =
    // 11524 of them.
    int wrong = 0;
    for (int y = 0; y < 86; ++y)
        for (int x = 0; x < 134; ++x) {
            // Pixel x = 3, y = 2 starts at byte (2 * 134 + 3) * 3 = 813 and must equal the source
            // pixel (1, 1). The bytes are stored blue first, hence p[2], p[1], p[0] for qRgb().
            const std::uint8_t* p = bmp.bgr.data() + (std::size_t(y) * 134 + x) * 3;
            wrong += qRgb(p[2], p[1], p[0]) != frame.at(x / 2, y / 2);
        }
    EXPECT_EQ(wrong, 0) << "pixels that are not their source pixel doubled";
}

TEST_F(SaveImage, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    open(everydayMovie());
    // The folder does not exist, so the failure comes when the file is created, before any pixel
    // is written.
    const std::string target = path("no such folder/frame.bmp");
    save(target);
    EXPECT_EQ(takeErrors(), std::vector<std::string>({"Cannot create file " + target + "."}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(filesInDir().empty());

    // /dev/full can be opened but refuses every write for lack of space, which leads to the write
    // error instead of the create error.
    save("/dev/full");
    EXPECT_EQ(takeErrors(), std::vector<std::string>({"Stream write error."}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

class UnrenderedSave : public SaveImage, public testing::WithParamInterface<UnrenderedFrame> {};

// A white bitmap saved in place of the frame would pass for it.
TEST_P(UnrenderedSave, IsToldAndLeavesAnExistingFileAsItWas) {
    const UnrenderedFrame& c = GetParam();
    const std::string movie = c.make(dir.path() + "/");
    open(movie);
    // The case's own step needs the movie already open, and has to be done before the form goes to
    // the frame.
    c.afterOpen(movie);
    goTo(c.frame);
    // rfind() with position 0 tests the beginning only. The space after the number keeps frame 1
    // from matching frame 12, so the test goes on only if the form really shows the wanted frame.
    ASSERT_EQ(readout().rfind(" FRAME:" + std::to_string(c.frame) + " ", 0), 0u) << readout();
    // Messages from opening the movie and moving to the frame are dropped here, which leaves
    // exactly those of the two saves to be compared.
    takeMessages();
    const std::string older = path("older.bmp");
    std::ofstream(older) << "the older picture";
    // One save aims at an existing file and the other at a new name: the first must leave the old
    // content alone, the second must create nothing.
    save(older);
    save(path("new.bmp"));
    const std::string told = c.why + "\nNo file was written.";
    EXPECT_EQ(takeMessages(), std::vector<std::string>({told, told}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(readAll(older) == "the older picture") << "the older file was replaced";
    EXPECT_FALSE(std::filesystem::exists(path("new.bmp")));
    EXPECT_EQ(filesInDir().size(), 2u) << "the movie and the older file alone";
}

// Every entry of unrenderedFrames becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(Frames, UnrenderedSave, testing::ValuesIn(unrenderedFrames),
                         testsupport::PrintedName());

TEST_F(SaveImage, AFailedWriteIsReportedAndLeavesNoCutShortFile) {
    open(everydayMovie());
    const std::string older = path("older.bmp");
    std::ofstream(older) << "the older picture";
    {
        // A 320 x 240 frame takes 230 454 bytes.
        const testsupport::ResourceLimit limit(RLIMIT_FSIZE, 4096);
        // Of those bytes 54 are headers and 320 * 240 * 3 = 230400 are pixels, so both saves pass
        // the limit of 4096 in the middle of the picture, after writing has begun.
        save(path("new.bmp"));
        save(older);
    }
    EXPECT_EQ(takeErrors(),
              std::vector<std::string>({"Stream write error.", "Stream write error."}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(filesInDir(), std::vector<std::string>({"older.bmp"})) << "no temporary file is left";
    // The older picture must survive a write that fails part of the way, so it may not be cut or
    // overwritten before the new file is complete.
    EXPECT_EQ(readAll(older), "the older picture");
}

} // namespace
} // namespace movietest
