// SPDX-License-Identifier: GPL-3.0-or-later
// Movies FFmpeg wrote, one video chunk's data then zeroed or cut short byte by byte: a frame whose
// picture no decoder makes comes back nil, never as a neighbour's picture, and every other frame
// is the picture FFmpeg decodes for it from the damaged movie, in its own place (where its chunk
// is shown in the intact movie), stepping forward, backward and on jumps.
#include "platform/vfw/avifile.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/platform/vfw/frames/MovieChunks.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace vfw::test {
namespace {

// CutShort keeps a chunk's first 8 bytes: the start of a header at most, as a recorder that
// stopped there leaves it. A compressed picture cut further on
// is not compared: what decoders make of the rest (error concealment, rows left as the picture
// buffer held them) differs from one run to the next.
enum class Damage { Zeroed, CutShort };
// Which chunk is damaged: the first after the movie's second key frame, or the first there whose
// picture others refer to, or that none refers to.
enum class Pick { Any, Reference, NotReference };

struct Case {
    const char* movie;
    Damage damage;
    Pick pick;
    bool nil; // FFmpeg shows no picture for some frame
};

void PrintTo(const Case& c, std::ostream* os) {
    static const char* const picks[] = {"", "_reference", "_unreferenced"};
    *os << c.movie << (c.damage == Damage::Zeroed ? "_zeroed" : "_cut")
        << picks[static_cast<int>(c.pick)];
}

// Whether the picture in `chunk` is one others refer to: H.264's nal_ref_idc of its first slice,
// MPEG-4 Part 2's VOP type (B-VOPs are not); nothing for other codecs.
std::optional<bool> isReference(const Bytes& chunk) {
    for (std::size_t i = 0; i + 4 < chunk.size(); ++i) {
        if (chunk[i] != 0 || chunk[i + 1] != 0 || chunk[i + 2] != 1)
            continue;
        const std::uint8_t code = chunk[i + 3];
        if (code == 0xB6)
            return (chunk[i + 4] >> 6) != 2;
        if ((code & 0x1F) == 1 || (code & 0x1F) == 5)
            return (code >> 5) != 0;
    }
    return std::nullopt;
}

std::size_t chunkToDamage(PAVISTREAM stream, Pick pick) {
    const LONG secondKey = AVIStreamFindSample(stream, 1, FIND_NEXT | FIND_KEY);
    for (LONG k = secondKey + 1; k < AVIStreamLength(stream); ++k) {
        const auto reference = isReference(vfwtest::readChunk(stream, k));
        if (pick == Pick::Any || (reference && *reference == (pick == Pick::Reference)))
            return static_cast<std::size_t>(k);
    }
    ADD_FAILURE() << "no chunk to damage";
    return 0;
}

// Frame n of `damaged` as FFmpeg shows it: each picture it decodes at the frame its chunk (found
// by the packet's position in the file, which the damage leaves as it was) is shown as in
// `intact`; nothing where it shows no picture.
void ffmpegFramesInPlace(const std::string& intact, const std::string& damaged,
                         std::size_t frameBytes, std::vector<std::optional<Bytes>>& frames) {
    const auto shownFrom = testsupport::ffprobeNumbers(intact, "frame=pkt_pos");
    const auto damagedFrom = testsupport::ffprobeNumbers(damaged, "frame=pkt_pos");
    const auto pictures = testsupport::ffmpegFrames(damaged, frameBytes);
    ASSERT_EQ(shownFrom.size(), frames.size());
    ASSERT_EQ(damagedFrom.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto at = std::find(shownFrom.begin(), shownFrom.end(), damagedFrom[i]);
        ASSERT_NE(at, shownFrom.end()) << "FFmpeg's picture " << i;
        auto& frame = frames[static_cast<std::size_t>(at - shownFrom.begin())];
        ASSERT_FALSE(frame) << "FFmpeg shows two pictures for chunk " << damagedFrom[i];
        frame = pictures[i];
    }
}

class UndecodableFrames : public testing::TestWithParam<Case> {};

TEST_P(UndecodableFrames, AreNilAndLeaveEveryOtherFrameInPlace) {
    const Case c = GetParam();
    const std::string intact = testsupport::mediaPath(c.movie);
    Bytes bytes = vfwtest::readBytes(intact);
    std::size_t damagedChunk = 0;
    {
        vfwtest::OpenFile file(intact);
        const PAVISTREAM stream = file.stream(streamtypeVIDEO);
        ASSERT_NE(stream, nullptr);
        damagedChunk = chunkToDamage(stream, c.pick);
    }
    if (c.damage == Damage::Zeroed)
        zeroChunk(bytes, damagedChunk);
    else
        cutChunk(bytes, damagedChunk, 8);
    vfwtest::TempDir dir;
    const std::string path = dir.path("damaged.avi");
    vfwtest::writeBytes(path, bytes);

    vfwtest::OpenFile file(path);
    const PAVISTREAM stream = file.stream(streamtypeVIDEO);
    ASSERT_NE(stream, nullptr);
    const LONG length = AVIStreamLength(stream);
    const AVIFILEINFO info = file.info();
    std::vector<std::optional<Bytes>> expected(static_cast<std::size_t>(length));
    ffmpegFramesInPlace(intact, path, std::size_t{info.dwWidth} * info.dwHeight * 3, expected);
    if (HasFatalFailure())
        return;
    std::vector<LONG> nil;
    for (LONG n = 0; n < length; ++n) {
        if (!expected[static_cast<std::size_t>(n)])
            nil.push_back(n);
    }
    ASSERT_EQ(!nil.empty(), c.nil) << "chunk " << damagedChunk;

    const auto expectFrame = [&](PGETFRAME reader, LONG n, const char* how) {
        const void* dib = AVIStreamGetFrame(reader, n);
        const auto& picture = expected[static_cast<std::size_t>(n)];
        if (!picture) {
            EXPECT_EQ(dib, nullptr) << how << ": frame " << n << " shows a picture";
        } else if (!dib) {
            ADD_FAILURE() << how << ": frame " << n << " is nil";
        } else {
            EXPECT_TRUE(bgr24TopDown(dib) == *picture) << how << ": frame " << n;
        }
    };
    PGETFRAME reader = AVIStreamGetFrameOpen(stream, nullptr);
    ASSERT_NE(reader, nullptr);
    for (LONG n = 0; n < length; ++n)
        expectFrame(reader, n, "forward");
    AVIStreamGetFrameClose(reader);
    reader = AVIStreamGetFrameOpen(stream, nullptr);
    for (LONG n = length - 1; n >= 0; --n)
        expectFrame(reader, n, "backward");
    AVIStreamGetFrameClose(reader);

    // Jumps to the frames around the damage: each first from a fresh reader, then in turn from
    // one that shows the last frame first.
    std::vector<LONG> around;
    const LONG damaged = static_cast<LONG>(damagedChunk);
    for (LONG n = std::max<LONG>(0, damaged - 4); n <= std::min(length - 1, damaged + 4); ++n)
        around.push_back(n);
    for (const LONG n : around) {
        reader = AVIStreamGetFrameOpen(stream, nullptr);
        expectFrame(reader, n, "jump");
        AVIStreamGetFrameClose(reader);
    }
    std::shuffle(around.begin(), around.end(), std::mt19937(3));
    reader = AVIStreamGetFrameOpen(stream, nullptr);
    expectFrame(reader, length - 1, "jump");
    for (const LONG n : around)
        expectFrame(reader, n, "jumps");
    AVIStreamGetFrameClose(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, UndecodableFrames,
    testing::Values(Case{"frames_mjpeg.avi", Damage::Zeroed, Pick::Any, true},
                    Case{"frames_mjpeg.avi", Damage::CutShort, Pick::Any, true},
                    Case{"frames_bgr24_odd.avi", Damage::Zeroed, Pick::Any, false},
                    Case{"frames_bgr24_odd.avi", Damage::CutShort, Pick::Any, true},
                    Case{"frames_h264.avi", Damage::Zeroed, Pick::NotReference, true},
                    Case{"frames_h264.avi", Damage::Zeroed, Pick::Reference, true},
                    Case{"frames_h264.avi", Damage::CutShort, Pick::Reference, true},
                    Case{"frames_h264_nobframes.avi", Damage::Zeroed, Pick::Reference, true},
                    Case{"frames_mpeg4_bframes.avi", Damage::Zeroed, Pick::NotReference, true},
                    Case{"frames_mpeg4_bframes.avi", Damage::Zeroed, Pick::Reference, true},
                    Case{"frames_mpeg4_nobframes.avi", Damage::Zeroed, Pick::Reference, true}),
    testsupport::PrintedName());

} // namespace
} // namespace vfw::test
