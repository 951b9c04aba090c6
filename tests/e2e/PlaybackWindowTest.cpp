// SPDX-License-Identifier: GPL-3.0-or-later
// The real program playing a range: while it plays, the readout strip shows the device's position
// in its playing form (" FRAME=" where the still readout has " FRAME:") with rising numbers, and
// the panel shows the moving picture, FFmpeg's frames; at the end the still readout and picture of
// the To frame.
//
// The readout is read by comparing it with the program's own still readouts of every frame, glyph
// by glyph: a playing readout is the still readout of its frame with one glyph, the mark after
// "FRAME", replaced by a glyph of two bars.
#include "tests/e2e/MovieProgram.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The movie: 10 frames of 160 x 121 at 5 frames per second, uncompressed.
constexpr int lastFrame = 9;

bool lit(QRgb pixel) {
    return qGreen(pixel) > 96;
}

// The glyphs of a readout strip: the runs of columns with lit pixels, each cut out whole.
std::vector<QImage> glyphs(const QImage& strip) {
    std::vector<QImage> result;
    int start = -1;
    for (int x = 0; x <= strip.width(); ++x) {
        bool any = false;
        for (int y = 0; x < strip.width() && y < strip.height() && !any; ++y)
            any = lit(strip.pixel(x, y));
        if (any && start < 0)
            start = x;
        if (!any && start >= 0) {
            result.push_back(strip.copy(start, 0, x - start, strip.height()));
            start = -1;
        }
    }
    return result;
}

// Whether `glyph` has two rows with a horizontal run of at least four lit pixels, as "=" has and
// ":" has not.
bool twoBars(const QImage& glyph) {
    int rows = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < glyph.width(); ++x) {
            run = lit(glyph.pixel(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 4)
            ++rows;
    }
    return rows >= 2;
}

// The one glyph in which `playing` differs from `still`, or -1 when they differ in more or none.
int onlyDifferingGlyph(const std::vector<QImage>& playing, const std::vector<QImage>& still) {
    if (playing.size() != still.size())
        return -1;
    int differing = -1;
    for (std::size_t i = 0; i < still.size(); ++i)
        if (playing[i] != still[i]) {
            if (differing >= 0)
                return -1;
            differing = static_cast<int>(i);
        }
    return differing;
}

class PlaybackWindow : public MovieProgram {
protected:
    PlaybackWindow()
        : MovieProgram("e2e_play_5fps_160x121.avi", lastFrame) {}

    // Text without antialiasing and at whole pixels, so that a glyph looks the same wherever the
    // centred readout puts it: the program's fontconfig settings, in its own configuration folder.
    void SetUp() override {
        const QString folder = m_home.path() + "/config/fontconfig";
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile conf(folder + "/fonts.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
</fontconfig>
)");
        conf.close();
        MovieProgram::SetUp();
    }
};

struct Shot {
    QImage client;
    std::optional<int> picture; // the movie's frame in the panel
    QImage readout;
};

TEST_F(PlaybackWindow, PlayShowsThePositionAndTheMovingPictureThenTheToFrame) {
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());

    // The still readout of every frame, through the Goto Frame box.
    std::vector<QImage> still;
    for (int n = 0; n <= lastFrame; ++n) {
        typeInto(frameEditText, std::to_string(n));
        still.push_back(expectFrameShown(waitForFrame(n), n));
    }
    ASSERT_FALSE(HasFailure());

    // Play From 2 To 8: positions 2 to 7, ending on frame 8.
    typeInto(fromEditText, "2");
    typeInto(toEditText, "8");
    clickOn(playButton);
    std::vector<Shot> shots;
    const QImage end = waitForScreen(
        [&](const QImage& shot) {
            const QImage area = client(shot);
            shots.push_back({area, shownFrame(area), area.copy(readoutStrip)});
            return shots.back().readout == still[8] && shots.back().picture == 8;
        },
        20s);
    expectFrameShown(client(end), 8, "playback_end.png");
    EXPECT_EQ(client(end).copy(readoutStrip), still[8]) << "not the still readout of frame 8";

    // Each playing readout against the still readouts.
    std::vector<std::vector<QImage>> stillGlyphs;
    for (const QImage& strip : still)
        stillGlyphs.push_back(glyphs(strip));
    std::set<int> mark;
    std::vector<int> positions;
    int previousPicture = -1;
    for (const Shot& shot : shots) {
        if (std::find(still.begin(), still.end(), shot.readout) != still.end())
            continue;
        const std::vector<QImage> playing = glyphs(shot.readout);
        std::optional<int> position;
        for (int n = 0; n <= lastFrame && !position; ++n) {
            const int differing = onlyDifferingGlyph(playing, stillGlyphs[n]);
            if (differing < 0)
                continue;
            position = n;
            mark.insert(differing);
            EXPECT_TRUE(twoBars(playing[differing])) << "frame " << n;
            EXPECT_FALSE(twoBars(stillGlyphs[n][differing])) << "frame " << n;
        }
        if (!position) {
            save(shot.readout, "playback_unread_readout.png");
            ADD_FAILURE() << "a readout that is neither a still nor a playing one";
            continue;
        }
        if (positions.empty())
            save(shot.client, "playback_playing.png");
        if (!positions.empty()) {
            EXPECT_GE(*position, positions.back()) << "the position went back";
        }
        positions.push_back(*position);
        EXPECT_GE(*position, 2);
        EXPECT_LE(*position, 7);

        // The picture is the movie's, at the position read or next to it, and moves forwards.
        ASSERT_TRUE(shot.picture) << "the panel shows none of the movie's frames";
        EXPECT_LE(std::abs(*shot.picture - *position), 1) << "at position " << *position;
        EXPECT_GE(*shot.picture, previousPicture);
        previousPicture = *shot.picture;
    }
    EXPECT_EQ(mark.size(), 1U) << "the mark is not one glyph";
    EXPECT_GE(std::set<int>(positions.begin(), positions.end()).size(), 3U)
        << "the playing readout hardly moved";
}

// After a play the panel shows the still frame the program paints, whatever the View menu or the
// window's size does next: the device's last picture does not come back over it.
TEST_F(PlaybackWindow, AfterAPlayViewChangesAndAResizeKeepTheStillFrame) {
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());
    typeInto(toEditText, "8");
    clickOn(playButton);
    expectFrameShown(waitForFrame(8), 8);
    clickOn(startButton);
    expectFrameShown(waitForFrame(0), 0);

    // Fit Image to View, then Show Image Normal.
    chooseMenuItem("v", 1);
    chooseMenuItem("v", 0);
    expectFrameShown(waitForFrame(0), 0, "playback_view_after_play.png");
    // The readout strip hidden and shown again: the panel grows and shrinks.
    chooseMenuItem("v", 2);
    chooseMenuItem("v", 2);
    expectFrameShown(waitForFrame(0), 0);
}

} // namespace
