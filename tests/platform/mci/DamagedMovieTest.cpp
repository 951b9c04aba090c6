// SPDX-License-Identifier: GPL-3.0-or-later
// Movies whose headers carry numbers no recorder writes (a frame of years, a sound of billions of
// samples a second, a start past the end): the device opens them or says why not, plays or
// refuses each range, and stops; nothing ends the process.
#include "tests/platform/mci/MciFixture.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestNames.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mcitest {
namespace {

using namespace std::chrono_literals;

// One 32-bit field of a stream's header or format.
struct Field {
    const char* chunk; // "strh" or "strf"
    int stream;        // 0 video, 1 audio
    std::size_t offset;
    DWORD value;
};

struct Patch {
    std::string name;
    std::vector<Field> fields;
};

void PrintTo(const Patch& p, std::ostream* os) {
    *os << p.name;
}

// The movie with the patch's fields replaced.
std::string patched(const testsupport::TempFolder& folder, const Patch& patch) {
    std::ifstream in(testsupport::mediaPath("mci_mjpeg_u8.avi"), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    for (const Field& field : patch.fields) {
        auto at = bytes.begin();
        for (int n = 0; n <= field.stream && at != bytes.end(); ++n)
            at = std::search(n == 0 ? at : at + 4, bytes.end(), field.chunk, field.chunk + 4);
        EXPECT_NE(at, bytes.end()) << field.chunk << " of stream " << field.stream;
        if (at != bytes.end())
            std::memcpy(&*(at + 8 + static_cast<std::ptrdiff_t>(field.offset)), &field.value, 4);
    }
    const std::string path = folder.path("damaged.avi");
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
    return path;
}

class MciDamagedMovie : public ::testing::TestWithParam<Patch> {};

TEST_P(MciDamagedMovie, OpensPlaysOrRefusesAndStops) {
    const testsupport::TempFolder folder;
    TestWindow window;
    MCIDEVICEID device = 0;
    const MCIERROR opened = openDevice(patched(folder, GetParam()), device);
    if (opened != MMSYSERR_NOERROR) {
        EXPECT_EQ(opened, MCIERR_INVALID_FILE);
        return;
    }
    ASSERT_EQ(setWindow(device, window.handle()), MMSYSERR_NOERROR);
    // Near the start, and the last frame (a long way from the start when frames are long).
    const DWORD last = status(device, MCI_STATUS_LENGTH) - 1;
    for (const DWORD from : {DWORD{0}, last}) {
        const std::size_t before = window.notifications().size();
        const MCIERROR played = play(device, MCI_NOTIFY | MCI_FROM | MCI_TO, from,
                                     std::min(from + 1, last), window.handle());
        pumpFor(150ms);
        ASSERT_EQ(stop(device, window.handle()), MMSYSERR_NOERROR);
        if (played != MMSYSERR_NOERROR) {
            EXPECT_EQ(played, MCIERR_OUTOFRANGE);
            continue;
        }
        // A request taken is answered once: it played, it failed, or the stop cut it short.
        ASSERT_TRUE(pumpUntil([&] { return window.notifications().size() > before; }));
        pumpFor(50ms);
        EXPECT_EQ(window.notifications().size(), before + 1);
    }
    EXPECT_EQ(closeDevice(device), MMSYSERR_NOERROR);
}

constexpr std::size_t scale = 20, rate = 24, start = 28, length = 32;
constexpr std::size_t samplesPerSec = 4, blockAlign = 12;

const Patch patches[] = {
    {"frames_of_years", {{"strh", 0, scale, 0xFFFFFFFF}}},
    {"frames_past_the_clock",
     {{"strh", 0, scale, 0xFFFFFFFF}, {"strh", 0, rate, 1}, {"strh", 0, length, 0x7FFFFFFF}}},
    {"video_rate_zero", {{"strh", 0, rate, 0}}},
    {"video_length_unsigned", {{"strh", 0, length, 0xFFFFFFFF}}},
    {"sound_scale_huge", {{"strh", 1, scale, 0xFFFFFFFF}}},
    {"sound_rate_huge", {{"strh", 1, rate, 0xFFFFFFFF}}},
    {"sound_start_past_the_end", {{"strh", 1, start, 0xFFFFFFFF}}},
    {"sound_length_unsigned", {{"strh", 1, length, 0xFFFFFFFF}}},
    {"pcm_rate_huge", {{"strf", 1, samplesPerSec, 0xFFFFFFFF}}},
    {"pcm_block_align_zero", {{"strf", 1, blockAlign, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Mci, MciDamagedMovie, ::testing::ValuesIn(patches),
                         testsupport::PrintedName());

} // namespace
} // namespace mcitest
