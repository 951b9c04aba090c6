// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open AVI on the real form: what each kind of file loads, the messages for files that
// cannot be used, the reload of the earlier file after a failure, file names used whole, and the
// release of the earlier file.
#include "tests/app/MovieFormFixture.h"
#include "tests/support/TestNames.h"
#include "tests/support/WrittenAvi.h"

#include <filesystem>
#include <fstream>

using namespace vcl;

namespace movietest {
namespace {

const std::string streamCountMessage = "This File contains more than 2 wave or audio streams.\n"
                                       "This version doesn't support more than 2 AVI streams.\n"
                                       "Only The First Video and Wave Stream will be loaded.";

std::string unableToOpen(const std::string& path) {
    return " Unable to Open " + path;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// How many of the process's open files are `path`.
int openDescriptorsOf(const std::string& path) {
    const std::filesystem::path wanted = std::filesystem::canonical(path);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == wanted)
            ++count;
    }
    return count;
}

class OpenMovie : public MovieFormWithFolder {
protected:
    // Everything a user sees of a loaded video: ranges, values, menu, controls, readout and frame 0
    // at normal size in the 419 x 196 panel.
    void expectVideoAtFrameZero(const std::string& movie, int frames) {
        for (TASpinEdit* edit : {form->FrameEdit, form->FromEdit, form->ToEdit}) {
            EXPECT_EQ(edit->MinValue(), 0) << edit->Name();
            EXPECT_EQ(edit->MaxValue(), frames - 1) << edit->Name();
        }
        EXPECT_EQ(form->FrameEdit->Value(), 0);
        EXPECT_EQ(form->FromEdit->Value(), 0);
        EXPECT_EQ(form->ToEdit->Value(), frames - 1);
        EXPECT_TRUE(form->FrameMenu->Enabled());
        EXPECT_TRUE(movieControlsEnabled(true));
        EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
        EXPECT_TRUE(showsFrameAt(display(), referenceFrame(movie, 0, 320, 240), 49, 0));
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }

    // Nothing loaded: the state the form started in.
    void expectNothingLoaded() {
        EXPECT_TRUE(movieControlsEnabled(false));
        EXPECT_FALSE(form->FrameMenu->Enabled());
        EXPECT_EQ(readout(), "");
        EXPECT_TRUE(allBlack(display()));
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
};

struct VideoCase {
    const char* file;
    int frames;
    std::vector<std::string> messages;
};

void PrintTo(const VideoCase& c, std::ostream* out) {
    *out << c.file;
}

class OpenVideo : public OpenMovie, public testing::WithParamInterface<VideoCase> {};

TEST_P(OpenVideo, LoadsTheRangesAndShowsFrameZero) {
    const VideoCase& c = GetParam();
    const std::string movie = testsupport::mediaPath(c.file);
    open(movie);
    EXPECT_EQ(takeMessages(), c.messages);
    expectVideoAtFrameZero(movie, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenVideo,
                         testing::Values(VideoCase{"video_audio.avi", 60, {}},
                                         VideoCase{"video_only.avi", 60, {}},
                                         // One video and two audio streams: warned, then loaded.
                                         VideoCase{"three_streams.avi", 30, {streamCountMessage}}),
                         testsupport::PrintedName());

TEST_F(OpenMovie, AudioOnlyLoadsWithoutTheImageMenuKeepsTheRangesAndClearsTheReadout) {
    const std::string audio = testsupport::mediaPath("audio_only.avi");
    open(audio);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_FALSE(form->FrameMenu->Enabled());
    EXPECT_TRUE(movieControlsEnabled(true));
    EXPECT_EQ(form->FrameEdit->MaxValue(), 0);
    EXPECT_EQ(form->ToEdit->Value(), 0);
    EXPECT_EQ(readout(), "");
    EXPECT_TRUE(allBlack(display()));

    // After a video: its ranges stay; its readout and its frame go.
    open(everydayMovie());
    click(form->EndBtn);
    ASSERT_EQ(readout(), " FRAME:59 TIME: 0:3");
    open(audio);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_FALSE(form->FrameMenu->Enabled());
    EXPECT_TRUE(movieControlsEnabled(true));
    for (TASpinEdit* edit : {form->FrameEdit, form->FromEdit, form->ToEdit})
        EXPECT_EQ(edit->MaxValue(), everydayFrames - 1) << edit->Name();
    EXPECT_EQ(form->FrameEdit->Value(), 0);
    EXPECT_EQ(form->ToEdit->Value(), everydayFrames - 1);
    EXPECT_EQ(readout(), "");
    form->Display->Repaint();
    EXPECT_TRUE(allBlack(display()));
}

TEST_F(OpenMovie, AFileThatIsNotAnAviReloadsTheEarlierFile) {
    const std::string text = path("notes.avi");
    writeText(text, "These are notes, not a movie.\n");

    open(text);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{unableToOpen(text)});
    expectNothingLoaded();

    open(everydayMovie());
    click(form->EndBtn);
    open(text);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{unableToOpen(text)});
    expectVideoAtFrameZero(everydayMovie(), everydayFrames);
}

TEST_F(OpenMovie, NothingStaysLoadedWhenTheEarlierFileIsGoneOrBroken) {
    const std::string text = path("notes.avi");
    writeText(text, "RIFF");
    const std::string earlier = path("earlier.avi");

    // Gone: nothing to reload, one message.
    std::filesystem::copy_file(everydayMovie(), earlier);
    open(earlier);
    ASSERT_EQ(readout(), " FRAME:0 TIME: 0:0");
    std::filesystem::remove(earlier);
    open(text);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{unableToOpen(text)});
    // The released movie's frame, readout and image menu go with it.
    expectNothingLoaded();

    // Broken since it was loaded: a message for each file.
    std::filesystem::copy_file(everydayMovie(), earlier);
    open(earlier);
    writeText(earlier, "no longer a movie");
    open(text);
    EXPECT_EQ(takeMessages(),
              (std::vector<std::string>{unableToOpen(text), unableToOpen(earlier)}));
    expectNothingLoaded();
}

TEST_F(OpenMovie, AnAviWithNeitherVideoNorSound) {
    // No stream at all, and a text stream only.
    const std::string empty = path("empty.avi");
    const std::string text = path("subtitles.avi");
    ASSERT_TRUE(writeAvi(empty, std::nullopt));
    ASSERT_TRUE(writeAvi(text, WrittenStream{streamtypeTEXT, {0}, {{'H', 'i', 0}}}));
    for (const std::string& file : {empty, text}) {
        open(file);
        EXPECT_EQ(takeMessages(),
                  std::vector<std::string>{file + " Is an AVI File\n" +
                                           "HOWEVER, it does not has NO SOUND AND VIDEO!!!"});
        expectNothingLoaded();
    }

    open(everydayMovie());
    open(text);
    EXPECT_EQ(takeMessages().size(), 1U);
    expectVideoAtFrameZero(everydayMovie(), everydayFrames);
}

TEST_F(OpenMovie, AVideoStreamOfNoFramesSetsEveryRangeToMinusOne) {
    const std::string zero = path("zero.avi");
    ASSERT_TRUE(writeAvi(zero, WrittenStream{streamtypeVIDEO, videoFormat(16, 16), {}}));
    open(zero);
    EXPECT_TRUE(takeMessages().empty());
    for (TASpinEdit* edit : {form->FrameEdit, form->FromEdit, form->ToEdit}) {
        EXPECT_EQ(edit->MinValue(), 0) << edit->Name();
        EXPECT_EQ(edit->MaxValue(), -1) << edit->Name();
    }
    EXPECT_TRUE(form->FrameMenu->Enabled());
    EXPECT_TRUE(movieControlsEnabled(true));
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
    EXPECT_TRUE(allBlack(display()));

    // The end is frame -1 here, which lands on frame 0.
    click(form->EndBtn);
    EXPECT_EQ(readout(), " FRAME:0 TIME: 0:0");
    EXPECT_TRUE(allBlack(display()));
}

TEST_F(OpenMovie, FileNamesAreUsedWhole) {
    const std::string segment(100, 'd');
    const std::string longFolder = path(segment + "/" + segment + "/" + segment);
    const std::string utf8Folder = path("Überfahrt 日本語 ünïcödé");
    struct Case {
        std::string folder;
        std::string name;
    };
    for (const Case& c : {Case{longFolder, "movie.avi"}, Case{utf8Folder, "Straße → 映画.avi"}}) {
        const std::string movie = c.folder + "/" + c.name;
        std::filesystem::create_directories(c.folder);
        std::filesystem::copy_file(everydayMovie(), movie);
        open(movie);
        EXPECT_TRUE(takeMessages().empty()) << movie;
        expectVideoAtFrameZero(movie, everydayFrames);
    }
    EXPECT_GT(longFolder.size(), 300U);
}

TEST_F(OpenMovie, TheUnableToOpenMessageIsCutAt255Characters) {
    const std::string prefix = " Unable to Open ";
    struct Case {
        std::string missing;
        std::string shown; // the message, as many characters as fit
    };
    const std::string shortPath = "/nonexistent/" + std::string(200, 'a') + ".avi";
    const std::string longPath = "/nonexistent/" + std::string(300, 'b') + ".avi";
    // Two bytes a character: a cut by bytes would keep half of one after an odd number of
    // single-byte characters.
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "é";
    const std::string evenPath = "/" + accents;
    const std::string oddPath = "/x" + accents;
    const auto cutAccents = [&](const std::string& path, std::size_t singleBytes) {
        return (prefix + path).substr(0, singleBytes + 2 * (255 - singleBytes));
    };
    const Case cases[] = {
        {shortPath, prefix + shortPath},
        {longPath, (prefix + longPath).substr(0, 255)},
        {evenPath, cutAccents(evenPath, prefix.size() + 1)},
        {oddPath, cutAccents(oddPath, prefix.size() + 2)},
    };
    for (const Case& c : cases) {
        open(c.missing);
        EXPECT_EQ(takeMessages(), std::vector<std::string>{c.shown});
        EXPECT_TRUE(movieControlsEnabled(false));
    }
}

TEST_F(OpenMovie, ASecondLoadReleasesTheFirstFile) {
    const std::string first = path("first.avi");
    std::filesystem::copy_file(everydayMovie(), first);
    open(first);
    ASSERT_GT(openDescriptorsOf(first), 0);

    open(everydayMovie());
    EXPECT_EQ(openDescriptorsOf(first), 0);
    EXPECT_GT(openDescriptorsOf(everydayMovie()), 0);

    // Also when the second file then fails; only the playback device keeps its own file open,
    // until the next movie with video replaces it.
    open(first);
    ASSERT_GT(openDescriptorsOf(first), 0);
    EXPECT_FALSE(form->OpenMovie(path("missing.avi")));
    EXPECT_EQ(openDescriptorsOf(first), 1);
    EXPECT_EQ(openDescriptorsOf(everydayMovie()), 0);
    open(everydayMovie());
    EXPECT_EQ(openDescriptorsOf(first), 0);
}

} // namespace
} // namespace movietest
