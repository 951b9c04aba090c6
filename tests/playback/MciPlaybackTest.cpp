// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a range through the real "AVIVideo" device (silent clock) on the real form: the MCI
// commands the program sends over a movie's life and their records, the range the play request
// carries, the readout while it plays, how a play ends (its own end, Stop, a loop's repetition, a
// file opened meanwhile), the device that cannot be opened, and files without video.
#include "tests/app/MovieFormFixture.h"
#include "tests/playback/MciCommandLog.h"

#include <QTest>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>

using namespace vcl;
using namespace std::chrono_literals;

// Found beside RECT, for the checks of the picture's place.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace movietest {
namespace {

// 50 frames of 64 x 48 at 25 frames per second (40 ms a frame), uncompressed, all different.
std::string pictureMovie() {
    return testsupport::mediaPath("mci_bgr24_25fps.avi");
}
constexpr int pictureFrames = 50;

// Where a 64 x 48 frame sits in the 419 x 196 panel: half(panel) - half(frame).
constexpr RECT picturePlace{209 - 32, 98 - 24, 64, 48};

class MciPlayback : public MovieForm {
protected:
    // Dispatches messages until `done`, for at most `timeout`.
    static bool waitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = 30s) {
        return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
    }

    // The readout in its still form " FRAME:n ..." or its playing form " FRAME=n ...".
    bool stillReadout() const { return readout().starts_with(" FRAME:"); }
    bool playingReadout() const { return readout().starts_with(" FRAME="); }
    // The frame number of either form, -1 for none.
    int readoutNumber() const {
        return readout().starts_with(" FRAME") ? std::atoi(readout().c_str() + 7) : -1;
    }
    bool waitForStillReadout() {
        return waitFor([&] { return stillReadout(); });
    }
    // Waits until a play has ended with its notification: the buttons enabled, the readout still.
    bool waitForPlayToEnd() {
        return waitFor([&] { return form->PlayBtn->Enabled() && stillReadout(); });
    }
    // Waits until the timer shows the device's position at `frame` or later.
    bool waitForPlayingAt(int frame) {
        return waitFor([&] { return playingReadout() && readoutNumber() >= frame; });
    }

    DWORD formHandle() { return static_cast<DWORD>(form->Handle()); }

    // Opens `movie` and returns the id of the device opened on it, the log emptied.
    MCIDEVICEID openPlayable(const std::string& movie) {
        open(movie);
        const std::vector<MciCommand> sent = mci.take();
        EXPECT_FALSE(sent.empty());
        for (const MciCommand& c : sent)
            if (c.command == MCI_OPEN) {
                EXPECT_EQ(c.result, MMSYSERR_NOERROR);
                return c.openedId;
            }
        ADD_FAILURE() << "no device was opened on " << movie;
        return 0;
    }

    void setRange(int from, int to) {
        form->FromEdit->SetValue(from);
        form->ToEdit->SetValue(to);
    }

    // Checks one command: number, device, flags, and the callback (the form, or none).
    static void expectCommand(const MciCommand& c, UINT command, MCIDEVICEID device, DWORD flags,
                              DWORD callback) {
        EXPECT_EQ(c.command, command);
        EXPECT_EQ(c.device, device) << "command " << command;
        EXPECT_EQ(c.flags, flags) << "command " << command;
        EXPECT_EQ(c.callback, callback) << "command " << command;
    }

    // The six buttons that playing disables, and Stop.
    testing::AssertionResult playButtonsEnabled(bool enabled) const {
        for (TControl* b :
             std::initializer_list<TControl*>{form->LoopBtn, form->PlayBtn, form->StartBtn,
                                              form->RRBtn, form->FFBtn, form->EndBtn})
            if (b->Enabled() != enabled)
                return testing::AssertionFailure()
                       << b->Name() << (enabled ? " disabled" : " enabled");
        if (!form->StopBtn->Enabled())
            return testing::AssertionFailure() << "StopBtn disabled";
        return testing::AssertionSuccess();
    }

    // Ends before the form: what the form sends when a test has ended is not recorded.
    MciCommandLog mci;
};

TEST_F(MciPlayback, TheCommandsOverAMoviesLife) {
    // Open: the device on the file, attached to the panel, then the picture placed.
    open(pictureMovie());
    std::vector<MciCommand> sent = mci.take();
    ASSERT_EQ(commandNumbers(sent), (std::vector<UINT>{MCI_OPEN, MCI_WINDOW, MCI_PUT}));
    expectCommand(sent[0], MCI_OPEN, 0, 0x2202, formHandle());
    EXPECT_EQ(sent[0].deviceType, "AVIVideo");
    EXPECT_EQ(sent[0].element, pictureMovie());
    ASSERT_EQ(sent[0].result, MMSYSERR_NOERROR);
    const MCIDEVICEID device = sent[0].openedId;
    EXPECT_NE(device, 0U);
    expectCommand(sent[1], MCI_WINDOW, device, 0x10002, 0);
    EXPECT_EQ(sent[1].window, form->Display->Handle());
    expectCommand(sent[2], MCI_PUT, device, 0x50000, 0);
    EXPECT_EQ(sent[2].rect, picturePlace);

    // Play: one request with notify, from and to; the timer asks for the position; the
    // notification stops the finished device and positions on To.
    setRange(10, 20);
    click(form->PlayBtn);
    ASSERT_TRUE(waitForPlayToEnd()) << readout();
    EXPECT_EQ(readout(), " FRAME:20 TIME: 0:0");
    EXPECT_GT(mci.statusQueries(), 0);
    expectCommand(mci.lastStatus(), MCI_STATUS, device, 0x100, 0);
    EXPECT_EQ(mci.lastStatus().item, MCI_STATUS_POSITION);
    sent = mci.take();
    ASSERT_EQ(commandNumbers(sent), (std::vector<UINT>{MCI_PLAY, MCI_STOP}));
    expectCommand(sent[0], MCI_PLAY, device, 0xD, formHandle());
    EXPECT_EQ(sent[0].from, 10U);
    EXPECT_EQ(sent[0].to, 19U);
    expectCommand(sent[1], MCI_STOP, device, 0x2, formHandle());

    // Resizing the window and the View modes move the picture.
    form->SetClientWidth(500);
    pump();
    sent = mci.take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().command, MCI_PUT);
    EXPECT_EQ(sent.back().rect, (RECT{250 - 32, 74, 64, 48}));
    form->ViewFitMenu->Click();
    form->ViewNormalMenu->Click();
    sent = mci.take();
    ASSERT_EQ(commandNumbers(sent), (std::vector<UINT>{MCI_PUT, MCI_PUT}));
    EXPECT_EQ(sent[0].rect, (RECT{0, 0, 500, 196}));
    EXPECT_EQ(sent[1].rect, (RECT{250 - 32, 74, 64, 48}));

    // The next movie: the old device stopped and closed, a new one opened.
    open(everydayMovie());
    sent = mci.take();
    ASSERT_EQ(commandNumbers(sent),
              (std::vector<UINT>{MCI_STOP, MCI_CLOSE, MCI_OPEN, MCI_WINDOW, MCI_PUT}));
    expectCommand(sent[0], MCI_STOP, device, 0x2, formHandle());
    expectCommand(sent[1], MCI_CLOSE, device, 0x2, formHandle());
    EXPECT_EQ(sent[1].result, MMSYSERR_NOERROR);
    EXPECT_EQ(sent[2].element, everydayMovie());
    const MCIDEVICEID next = sent[2].openedId;
    EXPECT_EQ(sent[3].device, next);

    // The end of the program closes it.
    form.reset();
    sent = mci.take();
    ASSERT_EQ(commandNumbers(sent), std::vector<UINT>{MCI_CLOSE});
    EXPECT_EQ(sent[0].device, next);
}

struct RangeCase {
    const char* name;
    // Typed into From and To, the focus kept in the spin edit, as during a loop.
    std::string from;
    std::string to;
    DWORD requestedFrom;
    DWORD requestedTo;
    int fromAfter;
    int toAfter;
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayRequest : public MciPlayback, public testing::WithParamInterface<RangeCase> {};

// Play is clicked while the focus stays in the spin edit typed into last, so that its value
// reaches the request unlimited and only the request's own corrections apply.
TEST_P(PlayRequest, CarriesTheRangeWithItsCorrections) {
    const RangeCase& c = GetParam();
    openPlayable(pictureMovie());
    if (!c.to.empty())
        typeInto(form->ToEdit, c.to);
    if (!c.from.empty())
        typeInto(form->FromEdit, c.from);
    form->PlayBtn->Click();

    std::vector<MciCommand> sent = mci.take();
    ASSERT_EQ(commandNumbers(sent), std::vector<UINT>{MCI_PLAY});
    EXPECT_EQ(sent[0].from, c.requestedFrom);
    EXPECT_EQ(sent[0].to, c.requestedTo);
    EXPECT_EQ(form->FromEdit->Value(), c.fromAfter);
    EXPECT_EQ(form->ToEdit->Value(), c.toAfter);

    if (sent[0].result != MMSYSERR_NOERROR) {
        // Refused: no notification follows and the window stays playing until Stop.
        EXPECT_TRUE(playButtonsEnabled(false));
        EXPECT_TRUE(form->Timer1->Enabled());
        click(form->StopBtn);
        EXPECT_TRUE(playButtonsEnabled(true));
        EXPECT_FALSE(form->Timer1->Enabled());
        return;
    }
    // Played: the single play ends on the To frame.
    ASSERT_TRUE(waitForPlayToEnd()) << readout();
    EXPECT_EQ(readoutNumber(), c.toAfter);
    EXPECT_TRUE(playButtonsEnabled(true));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PlayRequest,
    testing::Values(
        // From 0 to the last frame: positions 0 to 48, ending on frame 49.
        RangeCase{"default_range", "", "", 0, 48, 0, pictureFrames - 1},
        // One before To 0 is position -1, all 32 bits set: the device refuses it.
        RangeCase{"to_zero", "", "0", 0, 0xFFFFFFFF, 0, 0},
        RangeCase{"to_below_zero", "", "-5", 0, 0xFFFFFFFF, 0, 0},
        // From above the last frame is corrected to it.
        RangeCase{"from_above_the_last_frame", "75", "", 49, 48, 49, 49},
        // From below 0 is not limited: the device is asked for position -3, and refuses it.
        RangeCase{"from_below_zero", "-3", "", 0xFFFFFFFD, 48, -3, 49},
        // From after To is passed on as it is; the device decides.
        RangeCase{"from_after_to", "30", "10", 30, 9, 30, 10}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(MciPlayback, TheReadoutFollowsTheDeviceInThePlayingFormThenShowsTheToFrame) {
    openPlayable(pictureMovie());
    setRange(5, 45);
    click(form->PlayBtn);
    EXPECT_TRUE(playButtonsEnabled(false));
    EXPECT_TRUE(form->FromEdit->Enabled());
    EXPECT_TRUE(form->ToEdit->Enabled());
    EXPECT_TRUE(form->FrameEdit->Enabled());
    EXPECT_TRUE(form->FrameMenu->Enabled());

    std::vector<std::string> shown;
    ASSERT_TRUE(waitFor([&] {
        if (shown.empty() || shown.back() != readout())
            shown.push_back(readout());
        return form->PlayBtn->Enabled() && stillReadout();
    }));
    EXPECT_EQ(readout(), " FRAME:45 TIME: 0:1");
    EXPECT_TRUE(playButtonsEnabled(true));
    EXPECT_FALSE(form->Timer1->Enabled());

    // Every playing readout is the device's position with its time (40 ms a frame), rising.
    std::set<int> positions;
    int previous = -1;
    for (const std::string& text : shown) {
        if (!text.starts_with(" FRAME="))
            continue;
        const int n = std::atoi(text.c_str() + 7);
        const int ms = n * 40;
        EXPECT_EQ(text, " FRAME=" + std::to_string(n) + " TIME: " + std::to_string(ms / 60000) +
                            ":" + std::to_string(ms / 1000));
        EXPECT_GE(n, 5) << text;
        EXPECT_LE(n, 44) << text;
        EXPECT_GE(n, previous) << text;
        previous = n;
        positions.insert(n);
    }
    EXPECT_GE(positions.size(), 3U) << "the readout hardly moved";

    // The panel shows the still To frame again.
    pump();
    EXPECT_TRUE(showsFrameAt(display(), referenceFrame(pictureMovie(), 45, 64, 48), 177, 74));
}

TEST_F(MciPlayback, StopDuringASinglePlayPositionsOnTheLastPolledFrame) {
    const MCIDEVICEID device = openPlayable(everydayMovie());
    click(form->PlayBtn);
    ASSERT_TRUE(waitForPlayingAt(5)) << readout();
    const int polled = readoutNumber();
    EXPECT_EQ(static_cast<int>(mci.lastStatus().returned), polled);

    // Stop itself neither positions nor paints.
    const std::string playingText = readout();
    form->StopBtn->Click();
    EXPECT_EQ(readout(), playingText);
    EXPECT_TRUE(playButtonsEnabled(true));
    EXPECT_FALSE(form->Timer1->Enabled());
    const std::vector<MciCommand> sent = mci.take();
    ASSERT_EQ(commandNumbers(sent), (std::vector<UINT>{MCI_PLAY, MCI_STOP}));
    EXPECT_EQ(sent[1].device, device);

    // The aborted notification finds PlayOnce already cleared: it positions on the polled frame,
    // not on To, and sends nothing more.
    ASSERT_TRUE(waitForStillReadout()) << readout();
    EXPECT_EQ(readoutNumber(), polled);
    EXPECT_LT(polled, everydayFrames - 1);
    pump();
    EXPECT_EQ(mci.statusQueries(), 0) << "the timer still runs";
    EXPECT_TRUE(mci.take().empty());
    EXPECT_TRUE(showsFrameAt(display(), referenceFrame(everydayMovie(), polled, 320, 240), 49, 0));
}

TEST_F(MciPlayback, ALoopReadsTheRangeAgainAtEachRepetitionUntilStop) {
    const MCIDEVICEID device = openPlayable(pictureMovie());
    setRange(0, 5);
    click(form->LoopBtn);
    const auto plays = [&] {
        std::vector<MciCommand> result;
        for (const MciCommand& c : mci.commands())
            if (c.command == MCI_PLAY)
                result.push_back(c);
        return result;
    };
    ASSERT_TRUE(waitFor([&] { return plays().size() >= 3; }));
    for (const MciCommand& play : plays()) {
        expectCommand(play, MCI_PLAY, device, 0xD, formHandle());
        EXPECT_EQ(play.from, 0U);
        EXPECT_EQ(play.to, 4U);
    }
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_TRUE(playButtonsEnabled(false));

    // A new range takes effect from the next repetition on.
    setRange(20, 26);
    ASSERT_TRUE(waitFor([&] { return plays().back().from == 20; }));
    EXPECT_EQ(plays().back().to, 25U);
    ASSERT_TRUE(waitFor([&] { return playingReadout() && readoutNumber() >= 20; })) << readout();
    EXPECT_LE(readoutNumber(), 25);

    // The View modes move the playing picture at once: over the whole panel, and back.
    const auto lit = [&](int x, int y) {
        return (display().pixel(x, y) & 0xFFFFFF) != 0;
    };
    form->ViewFitMenu->Click();
    EXPECT_EQ(mci.commands().back().command, MCI_PUT);
    EXPECT_EQ(mci.commands().back().rect, (RECT{0, 0, 419, 196}));
    EXPECT_TRUE(waitFor([&] { return lit(10, 98) && lit(410, 98); }));
    form->ViewNormalMenu->Click();
    EXPECT_EQ(mci.commands().back().rect, picturePlace);
    EXPECT_TRUE(waitFor([&] { return !lit(10, 98) && lit(200, 98); }));

    // Stop: the aborted notification finds Looping already cleared and plays nothing more.
    mci.take();
    form->StopBtn->Click();
    const int polled = readoutNumber();
    ASSERT_TRUE(waitForStillReadout()) << readout();
    EXPECT_EQ(readoutNumber(), polled);
    pump();
    EXPECT_EQ(mci.statusQueries(), 0) << "the timer still runs";
    EXPECT_EQ(mci.takeCommands(), std::vector<UINT>{MCI_STOP});
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_TRUE(playButtonsEnabled(true));
}

TEST_F(MciPlayback, TheEndOfTheProgramWhileALoopPlaysClosesTheDevice) {
    const MCIDEVICEID device = openPlayable(pictureMovie());
    setRange(0, 5);
    click(form->LoopBtn);
    ASSERT_TRUE(waitFor([&] { return playingReadout(); })) << readout();
    mci.take();
    form.reset();
    const std::vector<MciCommand> sent = mci.take();
    ASSERT_EQ(commandNumbers(sent), std::vector<UINT>{MCI_CLOSE});
    EXPECT_EQ(sent[0].device, device);
    EXPECT_EQ(sent[0].result, MMSYSERR_NOERROR);
    // The device's last messages find no window.
    pump();
}

class OpenWhilePlaying : public MciPlayback, public testing::WithParamInterface<bool> {};

// The new movie is loaded before the old device's aborted notification arrives: a loop goes on
// with the new movie's range, a single play ends on its To frame.
TEST_P(OpenWhilePlaying, TheNotificationActsOnTheNewMovie) {
    const bool loop = GetParam();
    const MCIDEVICEID first = openPlayable(everydayMovie());
    click(loop ? form->LoopBtn : form->PlayBtn);
    ASSERT_TRUE(waitForPlayingAt(1)) << readout();
    mci.take();

    open(pictureMovie());
    if (loop)
        ASSERT_TRUE(waitFor(
            [&] { return !mci.commands().empty() && mci.commands().back().command == MCI_PLAY; }));
    else
        ASSERT_TRUE(waitFor([&] { return readout() == " FRAME:49 TIME: 0:1"; })) << readout();

    const std::vector<MciCommand> sent = mci.take();
    const std::vector<UINT> expected{MCI_STOP,   MCI_CLOSE, MCI_OPEN,
                                     MCI_WINDOW, MCI_PUT,   loop ? MCI_PLAY : MCI_STOP};
    ASSERT_EQ(commandNumbers(sent), expected);
    EXPECT_EQ(sent[0].device, first);
    EXPECT_EQ(sent[1].device, first);
    const MCIDEVICEID second = sent[2].openedId;
    EXPECT_EQ(sent[5].device, second);
    if (loop) {
        EXPECT_EQ(sent[5].from, 0U);
        EXPECT_EQ(sent[5].to, static_cast<DWORD>(pictureFrames - 2));
        EXPECT_TRUE(form->Timer1->Enabled());
        ASSERT_TRUE(waitFor([&] { return playingReadout(); })) << readout();
        click(form->StopBtn);
        ASSERT_TRUE(waitForStillReadout()) << readout();
    }
    EXPECT_TRUE(playButtonsEnabled(true));
    EXPECT_FALSE(form->Timer1->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenWhilePlaying, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "loop" : "single_play");
                         });

// Loop, open another movie (the loop goes on with it), press Loop again, then Stop. The press
// replaces the play that runs, and the superseded notification of that play starts no other:
// otherwise each play would supersede the one before, without end, and the device would be
// asked for plays faster than it can begin them.
TEST_F(MciPlayback, LoopPressedAgainAfterAnOpenAsksForOnePlayAndStopEndsIt) {
    openPlayable(everydayMovie());
    click(form->LoopBtn);
    ASSERT_TRUE(waitForPlayingAt(1)) << readout();
    open(pictureMovie());
    ASSERT_TRUE(waitFor(
        [&] { return !mci.commands().empty() && mci.commands().back().command == MCI_PLAY; }));
    mci.take();

    ASSERT_TRUE(form->LoopBtn->Enabled());
    click(form->LoopBtn);
    // Shorter than the movie's two seconds: no repetition is due yet.
    QTest::qWait(500);
    EXPECT_EQ(mci.takeCommands(), std::vector<UINT>{MCI_PLAY});
    form->StopBtn->Click();
    ASSERT_TRUE(waitForStillReadout()) << readout();
    pump();
    EXPECT_EQ(mci.takeCommands(), std::vector<UINT>{MCI_STOP});
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_TRUE(playButtonsEnabled(true));
}

// Message boxes that stay up a while, the event loop running under them as under a modal box.
class LingeringBoxes : public testsupport::RecordingResponder {
public:
    int messageBox(const vcl::MessageBoxRequest& box) override {
        QTest::qWait(300);
        return testsupport::RecordingResponder::messageBox(box);
    }
};

class OpenWithMessageWhileLooping : public MciPlayback,
                                    public testing::WithParamInterface<const char*> {};

// The old device's notification arrives while the open shows its message: the loop goes on, with
// the movie that the open leaves loaded (the new one after the stream-count notice, the previous
// one reloaded after a file that cannot be opened).
TEST_P(OpenWithMessageWhileLooping, TheLoopGoesOnWithTheMovieLoaded) {
    const testsupport::TempFolder folder;
    const std::string broken = folder.path("broken.avi");
    std::ofstream(broken) << "RIFF but not really";
    const std::string chosen = std::string(GetParam()) == "three_streams"
                                   ? testsupport::mediaPath("three_streams.avi")
                                   : broken;
    const std::string loaded = chosen == broken ? pictureMovie() : chosen;

    openPlayable(pictureMovie());
    setRange(0, 5);
    click(form->LoopBtn);
    ASSERT_TRUE(waitForPlayingAt(1)) << readout();
    mci.take();

    LingeringBoxes boxes;
    boxes.fileAnswers.push_back(chosen);
    form->Open1->Click();
    ASSERT_EQ(boxes.boxes.size(), 1U);
    ASSERT_TRUE(waitFor(
        [&] { return !mci.commands().empty() && mci.commands().back().command == MCI_PLAY; }));
    const std::vector<MciCommand> sent = mci.take();
    const auto lastOpen = std::find_if(sent.rbegin(), sent.rend(),
                                       [](const MciCommand& c) { return c.command == MCI_OPEN; });
    ASSERT_NE(lastOpen, sent.rend());
    EXPECT_EQ(lastOpen->element, loaded);
    EXPECT_EQ(sent.back().device, lastOpen->openedId);
    EXPECT_TRUE(form->Timer1->Enabled());
    ASSERT_TRUE(waitFor([&] { return playingReadout(); })) << readout();
    click(form->StopBtn);
    ASSERT_TRUE(waitForStillReadout()) << readout();
}

INSTANTIATE_TEST_SUITE_P(Messages, OpenWithMessageWhileLooping,
                         testing::Values("three_streams", "unable_to_open"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST_F(MciPlayback, WhilePlayingOnlyStopIsEnabledAndTheFormDrawsNothing) {
    openPlayable(pictureMovie());
    // Stop while nothing plays: the device is stopped, nothing visible changes.
    const std::string before = readout();
    click(form->StopBtn);
    pump();
    EXPECT_EQ(mci.takeCommands(), std::vector<UINT>{MCI_STOP});
    EXPECT_EQ(readout(), before);
    EXPECT_TRUE(movieControlsEnabled(true));

    // A request the device refuses leaves the window playing, and the device draws nothing.
    form->ToEdit->SetValue(0);
    click(form->PlayBtn);
    ASSERT_NE(mci.commands().at(0).result, MMSYSERR_NOERROR);
    EXPECT_TRUE(playButtonsEnabled(false));
    form->Display->Canvas()->Brush()->SetColor(clRed);
    form->Display->Canvas()->FillRect(form->Display->ClientRect());

    // A frame chosen meanwhile is positioned with the still readout, but neither it nor the
    // palette messages paint; the next tick shows the device's position again.
    form->FrameEdit->SetValue(7);
    EXPECT_EQ(readout(), " FRAME:7 TIME: 0:0");
    SendMessage(form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
    SendMessage(form->Handle(), WM_PALETTECHANGED, 0, 0);
    EXPECT_EQ(display().pixel(177, 74) & 0xFFFFFF, 0xFF0000U);
    ASSERT_TRUE(waitFor([&] { return playingReadout(); })) << readout();
    EXPECT_EQ(display().pixel(177, 74) & 0xFFFFFF, 0xFF0000U);

    // After Stop the form paints its frame again: the image of frame 7, decoded meanwhile.
    click(form->StopBtn);
    EXPECT_TRUE(playButtonsEnabled(true));
    form->Display->Repaint();
    EXPECT_TRUE(showsFrameAt(display(), referenceFrame(pictureMovie(), 7, 64, 48), 177, 74));
}

class DeviceNotOpened : public MciPlayback, public testing::WithParamInterface<bool> {};

// With an earlier movie its device is stopped and closed first, and that movie is not reloaded.
TEST_P(DeviceNotOpened, IsReportedByTheErrorBoxAndTheNextOpenStartsAfresh) {
    const bool earlierMovie = GetParam();
    if (earlierMovie)
        openPlayable(pictureMovie());
    mci.refuseNextOpen(MCIERR_DEVICE_NOT_INSTALLED);
    responder.fileAnswers.push_back(everydayMovie());
    // As the menu runs it: what escapes is shown by the application.
    guarded([&] { form->Open1->Click(); });
    pump();

    ASSERT_EQ(responder.boxes.size(), 1U);
    EXPECT_EQ(responder.boxes[0].text, "Unable to Open the AVI File.");
    EXPECT_EQ(responder.boxes[0].caption, "Stillpick 1");
    EXPECT_EQ(responder.boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    responder.boxes.clear();
    const std::vector<UINT> sent = mci.takeCommands();
    EXPECT_EQ(sent, earlierMovie ? (std::vector<UINT>{MCI_STOP, MCI_CLOSE, MCI_OPEN})
                                 : std::vector<UINT>{MCI_OPEN});
    EXPECT_TRUE(movieControlsEnabled(false));
    EXPECT_TRUE(form->FrameMenu->Enabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    form->Display->Repaint();
    EXPECT_TRUE(allBlack(display()));

    // The next open finds no device to stop or close.
    open(pictureMovie());
    EXPECT_EQ(mci.takeCommands(), (std::vector<UINT>{MCI_OPEN, MCI_WINDOW, MCI_PUT}));
    EXPECT_TRUE(movieControlsEnabled(true));
}

INSTANTIATE_TEST_SUITE_P(Opens, DeviceNotOpened, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "after_a_movie" : "first_movie");
                         });

// A file without video opens no device: Play and Loop do nothing, Stop sends nothing, and the
// device still open on an earlier movie is left alone.
TEST_F(MciPlayback, WithoutVideoThePlaybackCommandsSendNothing) {
    const std::string audio = testsupport::mediaPath("audio_only.avi");
    const auto pressAll = [&] {
        for (TABitbtn* button : {form->PlayBtn, form->LoopBtn, form->StopBtn, form->PlayBtn})
            click(button);
        pump();
        EXPECT_EQ(mci.statusQueries(), 0);
        EXPECT_TRUE(mci.take().empty());
        EXPECT_TRUE(movieControlsEnabled(true));
        EXPECT_FALSE(form->Timer1->Enabled());
        EXPECT_EQ(readout(), "");
    };

    open(audio);
    EXPECT_TRUE(mci.take().empty());
    pressAll();

    // After a movie: only the stop of the open reaches the movie's device.
    openPlayable(pictureMovie());
    open(audio);
    EXPECT_EQ(mci.takeCommands(), std::vector<UINT>{MCI_STOP});
    pressAll();

    // Opened while a loop plays: the old device's notification ends the play.
    openPlayable(pictureMovie());
    setRange(0, 5);
    click(form->LoopBtn);
    ASSERT_TRUE(waitFor([&] { return playingReadout(); })) << readout();
    mci.take();
    open(audio);
    ASSERT_TRUE(waitFor([&] { return !form->Timer1->Enabled(); }));
    pump();
    EXPECT_EQ(mci.takeCommands(), std::vector<UINT>{MCI_STOP});
    pressAll();
    // No longer playing: the next movie's frame is painted.
    open(pictureMovie());
    EXPECT_TRUE(showsFrameAt(display(), referenceFrame(pictureMovie(), 0, 64, 48), 177, 74));
}

} // namespace
} // namespace movietest
