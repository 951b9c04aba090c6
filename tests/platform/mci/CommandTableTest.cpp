// SPDX-License-Identifier: GPL-3.0-or-later
// mciSendCommand's answers: every command with what makes it fail, one row each, and what a
// refused command leaves behind (nothing).
#include "platform/vfw/drawdib.h"
#include "tests/platform/mci/MciFixture.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"
#include "tests/support/WrittenAvi.h"

#include <filesystem>
#include <fstream>

namespace mcitest {
namespace {

// Most rows of the table pair a lambda that sends one command with the code it must return, and
// the parameterized test runs each row on a device and window opened for that row alone. Rows
// about opening ignore that device and make their own request through openFile, openWith or a bare
// send. The tests after the table cover what one return code can't show: ids that stay distinct
// and die on close, long UTF-8 paths, and movies without frames or without a decoder.
constexpr MCIDEVICEID unknownDevice = 0xFFF0;

struct CommandCase {
    std::string name;
    // Receives the fixture's open device and its window; rows that need neither take them as
    // unnamed auto parameters.
    std::function<MCIERROR(MCIDEVICEID open, HWND window)> send;
    MCIERROR expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in CommandCase's namespace
// for a failing row to print its name.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

// Unlike openDevice, which sets both flags every time, this sends just the flags given, so a row
// can leave out the type or the element. The new id is dropped, so use it only for opens that must
// fail: a success would leave a device open with nobody able to close it.
MCIERROR openWith(DWORD flags, const char* type, const char* element) {
    MCI_OPEN_PARMS parms{};
    parms.lpstrDeviceType = type;
    parms.lpstrElementName = element;
    return mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<std::uintptr_t>(&parms));
}

// Returns the open's own code, not the close's, and closes only what did open, so a row that
// succeeds leaves no second device behind.
MCIERROR openFile(const std::string& path, const char* type = "AVIVideo") {
    MCIDEVICEID id = 0;
    const MCIERROR result = openDevice(path, id, type);
    if (result == MMSYSERR_NOERROR)
        closeDevice(id);
    return result;
}

std::string notAMovie() {
    const auto path = std::filesystem::temp_directory_path() / "stillpick_mci_not_a_movie.avi";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone opens it. The file does exist, so its row tests the refusal of the
    // content, not of the path.
    std::ofstream(path) << "RIFF but not really";
    return path.string();
}

// The record comes by value so that a row can pass a temporary and the call still gets the address
// of a live object. Whatever the command writes into it is lost; use status() to read an answer.
template <class Record>
MCIERROR sendRecord(MCIDEVICEID id, UINT msg, DWORD flags, Record parms) {
    return mciSendCommand(id, msg, flags, reinterpret_cast<std::uintptr_t>(&parms));
}

MCI_STATUS_PARMS statusOf(DWORD item) {
    MCI_STATUS_PARMS parms{};
    parms.dwItem = item;
    return parms;
}

// The lambdas do their work only when the test calls them, so building this table during static
// initialization opens no device and writes no file.
const CommandCase commandCases[] = {
    {"open AVIVideo", [](auto, auto) { return openFile(pictureMovie()); }, MMSYSERR_NOERROR},
    {"open type in any case", [](auto, auto) { return openFile(pictureMovie(), "aViviDEO"); },
     MMSYSERR_NOERROR},
    {"open unknown type", [](auto, auto) { return openFile(pictureMovie(), "WaveAudio"); },
     MCIERR_INVALID_DEVICE_NAME},
    {"open missing file", [](auto, auto) { return openFile("/nonexistent/movie.avi"); },
     MCIERR_FILE_NOT_FOUND},
    {"open file that is no movie", [](auto, auto) { return openFile(notAMovie()); },
     MCIERR_INVALID_FILE},
    {"open movie without video",
     [](auto, auto) { return openFile(testsupport::mediaPath("audio_only.avi")); },
     MCIERR_INVALID_FILE},
    {"open without type",
     [](auto, auto) { return openWith(MCI_WAIT | MCI_OPEN_ELEMENT, nullptr, "x.avi"); },
     MCIERR_DEVICE_TYPE_REQUIRED},
    {"open without element",
     [](auto, auto) { return openWith(MCI_WAIT | MCI_OPEN_TYPE, "AVIVideo", nullptr); },
     MCIERR_FILENAME_REQUIRED},
    {"open without record",
     [](auto, auto) { return mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0); },
     MCIERR_NULL_PARAMETER_BLOCK},
    {"unknown command",
     [](MCIDEVICEID id, auto) { return sendRecord(id, 0x0899, 0, MCI_GENERIC_PARMS{}); },
     MCIERR_UNRECOGNIZED_COMMAND},
    {"play unknown device", [](auto, HWND w) { return play(unknownDevice, MCI_NOTIFY, 0, 0, w); },
     MCIERR_INVALID_DEVICE_ID},
    {"stop unknown device", [](auto, HWND w) { return stop(unknownDevice, w); },
     MCIERR_INVALID_DEVICE_ID},
    {"close unknown device", [](auto, auto) { return closeDevice(unknownDevice); },
     MCIERR_INVALID_DEVICE_ID},
    {"status unknown device",
     [](auto, auto) {
         return sendRecord(unknownDevice, MCI_STATUS, MCI_STATUS_ITEM,
                           statusOf(MCI_STATUS_POSITION));
     },
     MCIERR_INVALID_DEVICE_ID},
    {"play from past the end",
     [](MCIDEVICEID id, HWND w) { return play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 50, 50, w); },
     MCIERR_OUTOFRANGE},
    {"play to minus one",
     [](MCIDEVICEID id, HWND w) {
         // The frames are 0 to 49, so 50 in the rows around this one is the first number past the
         // end. Minus one in an unsigned DWORD is 4294967295, and is refused as out of range too.
         return play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 0xFFFFFFFF, w);
     },
     MCIERR_OUTOFRANGE},
    {"play to past the end",
     [](MCIDEVICEID id, HWND w) { return play(id, MCI_NOTIFY | MCI_TO, 0, 50, w); },
     MCIERR_OUTOFRANGE},
    {"status without item",
     [](MCIDEVICEID id, auto) {
         // The item in the record is a valid one, so the absent MCI_STATUS_ITEM flag is the only
         // reason to refuse.
         return sendRecord(id, MCI_STATUS, 0, statusOf(MCI_STATUS_POSITION));
     },
     MCIERR_MISSING_PARAMETER},
    {"status of unknown item",
     [](MCIDEVICEID id, auto) { return sendRecord(id, MCI_STATUS, MCI_STATUS_ITEM, statusOf(99)); },
     MCIERR_UNSUPPORTED_FUNCTION},
    {"window that does not exist", [](MCIDEVICEID id, auto) { return setWindow(id, HWND{0xFFFE}); },
     MCIERR_NO_WINDOW},
    {"window without handle flag",
     [](MCIDEVICEID id, HWND w) {
         return sendRecord(id, MCI_WINDOW, MCI_WAIT, MCI_DGV_WINDOW_PARMS{0, w, 0, 0, nullptr});
     },
     MCIERR_MISSING_PARAMETER},
    {"put without destination flag",
     [](MCIDEVICEID id, auto) {
         // putDestination sends two flags together; this row and the next drop one each and expect
         // different codes, so the two checks can't be swapped unnoticed.
         return sendRecord(id, MCI_PUT, MCI_DGV_RECT, MCI_DGV_RECT_PARMS{0, {0, 0, 10, 10}});
     },
     MCIERR_UNSUPPORTED_FUNCTION},
    {"put without rectangle",
     [](MCIDEVICEID id, auto) {
         return sendRecord(id, MCI_PUT, MCI_DGV_PUT_DESTINATION,
                           MCI_DGV_RECT_PARMS{0, {0, 0, 10, 10}});
     },
     MCIERR_MISSING_PARAMETER},
    {"put negative extent",
     [](MCIDEVICEID id, auto) {
         // With left at 0, a right of -5 is a negative width whether it is read as an edge or as
         // an extent.
         return putDestination(id, {0, 0, -5, 10});
     },
     MCIERR_OUTOFRANGE},
    {"play without record",
     [](MCIDEVICEID id, auto) { return mciSendCommand(id, MCI_PLAY, MCI_NOTIFY, 0); },
     MCIERR_NULL_PARAMETER_BLOCK},
};

class CommandTable : public DeviceTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTable, AnswersWithItsCodeAndARefusalNotifiesNothing) {
    const CommandCase& c = GetParam();
    EXPECT_EQ(c.send(device, window.handle()), c.expected);
    if (c.expected != MMSYSERR_NOERROR) {
        // Three frames' time: a play that was taken would have notified by then.
        pumpFor(std::chrono::milliseconds(150));
        EXPECT_TRUE(window.notifications().empty());
        // Catches what the empty list can't: a long range taken by mistake, such as all 50 frames
        // at 40 ms each, would still be playing after 150 ms and have notified nothing yet.
        EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    }
}

INSTANTIATE_TEST_SUITE_P(Mci, CommandTable, ::testing::ValuesIn(commandCases),
                         testsupport::PrintedName());

TEST(MciOpen, GivesEachOpenItsOwnIdAndTheMovieItsLength) {
    MCIDEVICEID first = 0;
    MCIDEVICEID second = 0;
    ASSERT_EQ(openDevice(pictureMovie(), first), MMSYSERR_NOERROR);
    ASSERT_EQ(openDevice(pictureMovie(), second), MMSYSERR_NOERROR);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(status(first, MCI_STATUS_LENGTH), 50u);
    EXPECT_EQ(status(first, MCI_STATUS_POSITION), 0u);
    EXPECT_EQ(closeDevice(first), MMSYSERR_NOERROR);
    // The first close retired the id, so a second one is refused, and the other device on the same
    // file must go on answering.
    EXPECT_EQ(closeDevice(first), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(status(second, MCI_STATUS_LENGTH), 50u);
    EXPECT_EQ(closeDevice(second), MMSYSERR_NOERROR);
}

// Commands for ids that name no open device: none, one closed before another was opened, and a
// live handle of another kind (a DrawDib context, which the program keeps in a field as wide).
TEST(MciIds, RefusesNullStaleAndForeignIds) {
    MCIDEVICEID closed = 0;
    ASSERT_EQ(openDevice(pictureMovie(), closed), MMSYSERR_NOERROR);
    ASSERT_EQ(closeDevice(closed), MMSYSERR_NOERROR);
    // Opened after the close on purpose: if the closed id were handed out again, the stale
    // commands below would reach this device and succeed.
    MCIDEVICEID live = 0;
    ASSERT_EQ(openDevice(pictureMovie(), live), MMSYSERR_NOERROR);
    const HDRAWDIB drawDib = DrawDibOpen();
    ASSERT_NE(drawDib, 0);
    TestWindow window;
    const std::pair<const char*, std::function<MCIERROR(MCIDEVICEID)>> commands[] = {
        {"play",
         [&](MCIDEVICEID id) {
             return play(id, MCI_NOTIFY, 0, 0, window.handle());
         }},
        {"stop",
         [&](MCIDEVICEID id) {
             return stop(id, window.handle());
         }},
        {"status",
         [](MCIDEVICEID id) {
             return sendRecord(id, MCI_STATUS, MCI_STATUS_ITEM, statusOf(MCI_STATUS_LENGTH));
         }},
        {"window",
         [&](MCIDEVICEID id) {
             return setWindow(id, window.handle());
         }},
        {"put",
         [](MCIDEVICEID id) {
             return putDestination(id, {0, 0, 10, 10});
         }},
        {"close",
         [](MCIDEVICEID id) {
             return closeDevice(id);
         }},
    };
    for (const auto& [name, command] : commands) {
        // Six commands to three ids make 18 refusals. The braces forbid a narrowing conversion, so
        // this compiles only while a DrawDib handle fits a device id without loss.
        for (const MCIDEVICEID bad : {MCIDEVICEID{0}, closed, MCIDEVICEID{drawDib}}) {
            EXPECT_EQ(command(bad), MCIERR_INVALID_DEVICE_ID) << name << " to " << bad;
        }
    }
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(window.notifications().empty());
    // The refused commands included close, so the live device and the DrawDib context must both
    // still be there to be closed properly.
    EXPECT_EQ(status(live, MCI_STATUS_LENGTH), 50u);
    EXPECT_EQ(closeDevice(live), MMSYSERR_NOERROR);
    EXPECT_TRUE(DrawDibClose(drawDib));
}

TEST(MciOpen, TakesALongUtf8FileName) {
    // More than 255 bytes of path, with letters outside ASCII in every component.
    auto dir = std::filesystem::temp_directory_path() / "stillpick_mci_ünïcödé";
    // Each component is 60 letters, an underscore and five Greek letters of two bytes, 71 bytes in
    // all. Four of them with their separators come to 288, past 255 whatever the temporary folder
    // is, while each one stays below the usual limit of 255 bytes for a single name.
    for (int i = 0; i < 4; ++i)
        dir /= std::string(60, 'a' + static_cast<char>(i)) + "_Ωμέγα";
    std::filesystem::create_directories(dir);
    const auto path = dir / "Fïlm mit Ümlauten.avi";
    // The folder has a fixed name and is not removed, so a second run finds the copy there;
    // without overwriting, copy_file would throw.
    std::filesystem::copy_file(pictureMovie(), path,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_GT(path.string().size(), 255u);
    MCIDEVICEID id = 0;
    ASSERT_EQ(openDevice(path.string(), id), MMSYSERR_NOERROR);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 50u);
    EXPECT_EQ(closeDevice(id), MMSYSERR_NOERROR);
}

// A movie of no frames, and one whose frames nothing here decodes, open as they do in the program;
// the first has no position to play from, the second plays without pictures.
TEST_F(DeviceTest, MoviesWithNothingToShowOpen) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string empty = (dir / "stillpick_mci_no_frames.avi").string();
    const std::string unknown = (dir / "stillpick_mci_unknown_codec.avi").string();
    // The empty list at the end is the stream's frames: a valid format with nothing in it, hence a
    // length of 0.
    ASSERT_TRUE(movietest::writeAvi(
        empty, movietest::WrittenStream{streamtypeVIDEO, movietest::videoFormat(16, 16), {}}));
    ASSERT_TRUE(movietest::writeAvi(
        unknown,
        movietest::WrittenStream{streamtypeVIDEO,
                                 movietest::videoFormat(16, 16, mmioFOURCC('Z', 'Z', 'Z', 'Z')),
                                 {std::vector<std::uint8_t>(64, 1)}}));

    MCIDEVICEID id = 0;
    ASSERT_EQ(openDevice(empty, id), MMSYSERR_NOERROR);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 0u);
    EXPECT_EQ(play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 0, window.handle()), MCIERR_OUTOFRANGE);
    // Without MCI_FROM the play would start at the current position, but with no frames there is
    // no frame 0 either, so the answer is the same as for the explicit range.
    EXPECT_EQ(play(id, MCI_NOTIFY, 0, 0, window.handle()), MCIERR_OUTOFRANGE);
    EXPECT_EQ(closeDevice(id), MMSYSERR_NOERROR);

    ASSERT_EQ(openDevice(unknown, id), MMSYSERR_NOERROR);
    // The one chunk written counts as one frame, although its ZZZZ format has no decoder: the
    // length doesn't depend on decoding.
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 1u);
    EXPECT_EQ(closeDevice(id), MMSYSERR_NOERROR);
    // Both refused plays asked for MCI_NOTIFY; the loop runs for a while so that a notification
    // sent by mistake would have time to arrive.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(window.notifications().empty());
}

} // namespace
} // namespace mcitest
