// SPDX-License-Identifier: GPL-3.0-or-later
// The stream calls on files built byte by byte: handles, sample times, key-frame and format
// searches, palette changes, and reads of fixed-size audio samples.
#include "platform/vfw/StreamHandles.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/support/TestNames.h"

#include <cstring>
#include <gtest/gtest.h>

namespace vfwtest {
namespace {

// Builds small AVI and WAVE files in memory, writes them to a temporary directory and checks what
// the stream calls answer against values worked out by hand. The handle tests open and release by
// themselves, because the returned counts are what they look at; the others go through OpenFile
// and take a stream from it. Each test writes its own files, so no state passes from one to
// another. Layout changes such as key flags, rates, palette chunks and broken format fields are
// made before the file is written, and the answers are then read only through the calls.
TEST(Handles, badOpenArgumentsGiveErrorsAndAClearedHandle) {
    PAVIFILE f = reinterpret_cast<PAVIFILE>(std::uintptr_t{0x1234});
    EXPECT_EQ(AVIFileOpen(&f, "/nonexistent/movie.avi", OF_READ, nullptr), AVIERR_FILEOPEN);
    EXPECT_EQ(f, nullptr);
    // A directory exists but cannot be opened as a file, so the answer is the open error and not a
    // format error.
    EXPECT_EQ(AVIFileOpen(&f, "/tmp", OF_READ, nullptr), AVIERR_FILEOPEN);
    EXPECT_EQ(AVIFileOpen(&f, nullptr, OF_READ, nullptr), AVIERR_BADPARAM);
    EXPECT_EQ(AVIFileOpen(nullptr, "x.avi", OF_READ, nullptr), AVIERR_BADPARAM);
}

TEST(Handles, streamOutlivesItsFileAndReleaseCounts) {
    TempDir dir;
    writeBytes(dir.path("m.avi"), buildAvi({}));
    PAVIFILE f = nullptr;
    ASSERT_EQ(AVIFileOpen(&f, dir.path("m.avi").c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM v = nullptr;
    ASSERT_EQ(AVIFileGetStream(f, &v, streamtypeVIDEO, 0), AVIERR_OK);
    PAVISTREAM none = nullptr;
    // The default layout has one video stream, so both an absent type and an index one too high
    // answer AVIERR_NODATA on a good handle.
    EXPECT_EQ(AVIFileGetStream(f, &none, streamtypeAUDIO, 0), AVIERR_NODATA);
    EXPECT_EQ(AVIFileGetStream(f, &none, streamtypeVIDEO, 1), AVIERR_NODATA);
    // The count is 2 although a stream was also taken from the file: an open stream does not add
    // to its file's count.
    EXPECT_EQ(AVIFileAddRef(f), 2u);
    EXPECT_EQ(AVIFileRelease(f), 1u);
    EXPECT_EQ(AVIFileRelease(f), 0u);
    // The last real release also returned 0, so the returned number alone cannot tell a stale
    // handle from a final release.
    EXPECT_EQ(AVIFileRelease(f), 0u); // stale now
    // Holds the object itself, apart from the handle's count, which is why the release of v below
    // still returns 0.
    const auto object = vfw::streamFromHandle(v);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->info().dwLength, 5u);
    // Reads frame data after the file's last release, so the stream must keep whatever it needs
    // for reading.
    EXPECT_EQ(readChunk(v, 4), frameBytes(4, 24));
    EXPECT_EQ(AVIStreamRelease(v), 0u);
    EXPECT_EQ(vfw::streamFromHandle(v), nullptr);
    // The object lives on for whoever still holds it.
    EXPECT_EQ(object->info().dwLength, 5u);
}

// One sample and the millisecond it starts at; an ms of -1 means that the sample has no time to
// give.
struct TimeCase {
    std::uint32_t scale;
    std::uint32_t rate;
    LONG sample;
    LONG ms;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << "scale " << c.scale << " rate " << c.rate << " sample " << c.sample << " ms " << c.ms;
}

class SampleTimes : public testing::TestWithParam<TimeCase> {};

TEST_P(SampleTimes, startOfSampleInMillisecondsAndBack) {
    const TimeCase c = GetParam();
    AviLayout layout;
    layout.scale = c.scale;
    layout.rate = c.rate;
    // Empty frames give a length of 2000 with no picture data to write; only the count and the
    // rate matter to the times.
    layout.sizes.assign(2000, 0);
    TempDir dir;
    writeBytes(dir.path("t.avi"), buildAvi(layout));
    OpenFile file(dir.path("t.avi"));
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    ASSERT_NE(v, nullptr);
    // The start is sample * scale * 1000 / rate, rounded down: sample 1 at 15 frames a second
    // starts at 66.67 ms and gives 66.
    EXPECT_EQ(AVIStreamSampleToTime(v, c.sample), c.ms);
    if (c.ms >= 0) {
        // The way back cannot round down as well: 66 ms * 15 / 1000 is 0.99, which must give
        // sample 1 and not 0.
        EXPECT_EQ(AVIStreamTimeToSample(v, c.ms), c.sample);
    }
    for (LONG s = 0; s <= 2000; s += 7) {
        // Samples without a time are passed over. At scale 10000 and rate 1 each sample lasts
        // 10,000,000 ms, so from sample 217 on the steps no longer fit a signed 32-bit time.
        if (const LONG ms = AVIStreamSampleToTime(v, s); ms >= 0) {
            ASSERT_EQ(AVIStreamTimeToSample(v, ms), s) << s;
        }
    }
}

// The end of the stream, sample 2000, still has a time, while 2001 and -1 have none. With scale 3
// and rate 7, sample 1500 starts at 4500000 / 7 = 642857.14, cut to 642857. For the last case 1999
// * 10000 * 1000 is 19,990,000,000 ms.
INSTANTIATE_TEST_SUITE_P(Rates, SampleTimes,
                         testing::Values(TimeCase{1, 15, 1800, 120000}, TimeCase{1, 15, 1, 66},
                                         TimeCase{1, 15, 0, 0}, TimeCase{1001, 30000, 1, 33},
                                         TimeCase{1001, 30000, 1999, 66699},
                                         TimeCase{1, 10, 2000, 200000}, // the end of the stream
                                         TimeCase{1, 10, 2001, -1}, TimeCase{1, 10, -1, -1},
                                         TimeCase{3, 7, 1500, 642857},
                                         TimeCase{10000, 1, 1999, -1}), // past 2^31 ms
                         testsupport::PrintedName());

TEST(FindSample, keyFramesAnyAndFormatInBothDirections) {
    AviLayout layout;
    layout.sizes.assign(10, 24);
    // Key frames are 0, 3 and 7, which the expected positions below follow.
    layout.keys = {true, false, false, true, false, false, false, true, false, false};
    TempDir dir;
    writeBytes(dir.path("k.avi"), buildAvi(layout));
    OpenFile file(dir.path("k.avi"));
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    ASSERT_NE(v, nullptr);
    struct Row {
        LONG pos;
        LONG flags;
        LONG expected;
    };
    // A backward search from past the end starts at the last frame (50 gives 7), and a forward one
    // from before the start begins at 0. In the opposite cases nothing is left to find and the
    // answer is -1. FIND_KEY without a direction searches backward, so 6 gives 3, and
    // FIND_FROM_START ignores the position. The format never changes here, so its one starting
    // point is frame 0.
    const Row rows[] = {
        {0, FIND_PREV | FIND_KEY, 0},
        {2, FIND_PREV | FIND_KEY, 0},
        {3, FIND_PREV | FIND_KEY, 3},
        {9, FIND_PREV | FIND_KEY, 7},
        {50, FIND_PREV | FIND_KEY, 7},
        {-1, FIND_PREV | FIND_KEY, -1},
        {1, FIND_NEXT | FIND_KEY, 3},
        {3, FIND_NEXT | FIND_KEY, 3},
        {8, FIND_NEXT | FIND_KEY, -1},
        {-5, FIND_NEXT | FIND_KEY, 0},
        {6, FIND_KEY, 3},
        {6, FIND_FROM_START | FIND_KEY, 0},
        {4, FIND_PREV | FIND_ANY, 4},
        {20, FIND_PREV | FIND_ANY, 9},
        {20, FIND_NEXT | FIND_ANY, -1},
        {5, FIND_PREV | FIND_FORMAT, 0},
        {1, FIND_NEXT | FIND_FORMAT, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AVIStreamFindSample(v, r.pos, r.flags), r.expected)
            << "pos " << r.pos << " flags " << std::hex << r.flags;
}

// An 8-bit movie with a 4-entry colour table and two palette changes: before frame 1 (entry 1
// becomes red) and before frame 3 (entries 0 and 1 become green and blue).
Bytes paletteMovie(bool withIndex) {
    // Colour table entries are stored blue, green, red, 0; the greys make an entry that was not
    // changed easy to recognise.
    const Bytes table =
        Riff::cat({Bytes{0, 0, 0, 0}, Bytes{1, 1, 1, 0}, Bytes{2, 2, 2, 0}, Bytes{3, 3, 3, 0}});
    const Bytes format = Riff::cat({bitmapInfo(4, 1, 8, 0, 4), table});
    // A change holds the first entry, the number of entries and two more bytes, then colours with
    // red first. The format's table has blue first, so this red must come back as {0, 0, 255, 0}.
    const Bytes change1 = Riff::cat({Bytes{1, 1, 0, 0}, Bytes{255, 0, 0, 0}});
    const Bytes change2 = Riff::cat({Bytes{0, 2, 0, 0}, Bytes{0, 255, 0, 0}, Bytes{0, 0, 255, 0}});
    const std::vector<std::pair<const char*, Bytes>> chunks = {
        {"00db", Bytes(4, 1)}, {"00pc", change1}, {"00db", Bytes(4, 2)},
        {"00db", Bytes(4, 3)}, {"00pc", change2}, {"00db", Bytes(4, 4)}};
    std::vector<Bytes> movi;
    Bytes idx1;
    // Index offsets count from the 'movi' id, so the first chunk is at 4. Each step adds the whole
    // chunk with its header: the first frame takes 8 + 4 bytes, which puts the first palette
    // change at 16 and the next frame at 32.
    std::uint32_t at = 4;
    for (const auto& [id, data] : chunks) {
        movi.push_back(Riff::chunk(id, data));
        // The third letter of the id tells a palette change, '00pc', from a frame, '00db', and
        // picks the entry's flag.
        idx1 = Riff::cat({idx1, Bytes(id, id + 4), Riff::u32(id[2] == 'p' ? 0x100 : 0x10),
                          Riff::u32(at), Riff::u32(static_cast<std::uint32_t>(data.size()))});
        at += static_cast<std::uint32_t>(movi.back().size());
    }
    std::vector<Bytes> body = {
        Riff::list("hdrl", {mainHeader(100000, 4, 1, 4, 1),
                            Riff::list("strl", {streamHeader("vids", 1, 10, 4),
                                                Riff::chunk("strf", format)})}),
        Riff::list("movi", movi)};
    // Without the index the palette changes have to be found by a scan of 'movi', and the test
    // expects the same answers either way.
    if (withIndex)
        body.push_back(Riff::chunk("idx1", idx1));
    return Riff::list("AVI ", body, "RIFF");
}

class PaletteChanges : public testing::TestWithParam<bool> {};

TEST_P(PaletteChanges, readFormatAppliesEveryChangeBeforeThePosition) {
    TempDir dir;
    writeBytes(dir.path("pal.avi"), paletteMovie(GetParam()));
    OpenFile file(dir.path("pal.avi"));
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    ASSERT_NE(v, nullptr);
    // The six chunks make four samples: palette changes are not counted as frames.
    ASSERT_EQ(AVIStreamLength(v), 4);
    const AVISTREAMINFO si = streamInfo(v);
    EXPECT_TRUE(si.dwFlags & AVISTREAMINFO_FORMATCHANGES);
    EXPECT_EQ(si.dwFormatChangeCount, 2u);
    // Colour table entries as RGBQUAD (blue, green, red, 0) at each frame.
    using Table = std::vector<Bytes>;
    const Table expected[] = {
        {{0, 0, 0, 0}, {1, 1, 1, 0}},
        {{0, 0, 0, 0}, {0, 0, 255, 0}},
        {{0, 0, 0, 0}, {0, 0, 255, 0}},
        {{0, 255, 0, 0}, {255, 0, 0, 0}},
    };
    for (LONG pos = 0; pos < 4; ++pos) {
        const Bytes format = readFormat(v, pos);
        // A 40-byte header and four colours of 4 bytes each; entry 0 is at 40, entry 1 at 44 and
        // entry 2 at 48.
        ASSERT_EQ(format.size(), 40u + 16u);
        EXPECT_EQ(Bytes(format.begin() + 40, format.begin() + 44), expected[pos][0]) << pos;
        EXPECT_EQ(Bytes(format.begin() + 44, format.begin() + 48), expected[pos][1]) << pos;
        // No change names entry 2, so it must keep its first value at every position.
        EXPECT_EQ(Bytes(format.begin() + 48, format.begin() + 52), (Bytes{2, 2, 2, 0})) << pos;
        EXPECT_EQ(readChunk(v, pos), Bytes(4, static_cast<std::uint8_t>(pos + 1)));
    }
    // Stepping back gives the earlier table again.
    for (LONG pos : {1, 0, 3}) {
        // The table has to follow from the position asked for. If changes piled up from call to
        // call, frame 0 would still show the red or blue of a later frame.
        const Bytes format = readFormat(v, pos);
        EXPECT_EQ(Bytes(format.begin() + 44, format.begin() + 48), expected[pos][1]) << pos;
    }
    // A change counts at the frame it precedes, so frames 1 and 3 start new formats, and frame 0
    // starts the first one. Position 4 is past the last frame and finds nothing ahead.
    EXPECT_EQ(AVIStreamFindSample(v, 2, FIND_PREV | FIND_FORMAT), 1);
    EXPECT_EQ(AVIStreamFindSample(v, 2, FIND_NEXT | FIND_FORMAT), 3);
    EXPECT_EQ(AVIStreamFindSample(v, 0, FIND_PREV | FIND_FORMAT), 0);
    EXPECT_EQ(AVIStreamFindSample(v, 4, FIND_NEXT | FIND_FORMAT), -1);
}

INSTANTIATE_TEST_SUITE_P(IndexOrScan, PaletteChanges, testing::Bool(),
                         [](const auto& info) { return info.param ? "idx1" : "scan"; });

// 16-bit stereo PCM in a WAVE file: 1000 samples of 4 bytes, sample i holding i in each word.
Bytes waveFile(std::size_t samples, std::uint32_t dataSizeField = 0) {
    Bytes data;
    for (std::size_t i = 0; i < samples; ++i)
        data = Riff::cat({data, Riff::u16(static_cast<std::uint16_t>(i)),
                          Riff::u16(static_cast<std::uint16_t>(i))});
    Bytes format = pcmFormat(2, 8000, 16);
    // Keeps the 16 bytes of a plain PCM format, without the cbSize field that would follow.
    format.resize(16);
    Bytes file =
        Riff::list("WAVE", {Riff::chunk("fmt ", format), Riff::chunk("data", data)}, "RIFF");
    // 0 leaves the true size in place; any other value overwrites the four bytes after the 'data'
    // id, while the data itself stays as it is.
    if (dataSizeField != 0) {
        const Bytes v = Riff::u32(dataSizeField);
        std::copy(v.begin(), v.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(find(file, "data") + 4));
    }
    return file;
}

TEST(AudioReads, waveFileIsOneAudioStreamReadInWholeSamples) {
    TempDir dir;
    // The mixed case of the extension must not keep the file from being opened as a wave.
    writeBytes(dir.path("a.Wav"), waveFile(1000));
    OpenFile file(dir.path("a.Wav"));
    ASSERT_EQ(file.result(), AVIERR_OK);
    EXPECT_EQ(file.info().dwStreams, 1u);
    EXPECT_EQ(file.stream(streamtypeVIDEO), nullptr);
    PAVISTREAM a = file.stream(0, 0);
    ASSERT_NE(a, nullptr);
    const AVISTREAMINFO si = streamInfo(a);
    EXPECT_EQ(si.fccType, streamtypeAUDIO);
    EXPECT_EQ(si.dwLength, 1000u);
    EXPECT_EQ(si.dwSampleSize, 4u);
    EXPECT_EQ(si.dwRate / si.dwScale, 8000u);
    EXPECT_EQ(AVIStreamSampleToTime(a, 8000 / 2), -1); // past the end
    EXPECT_EQ(AVIStreamSampleToTime(a, 800), 100);

    LONG bytes = 0;
    LONG samples = 0;
    // With no buffer the call reports what it would read: 100 samples of 4 bytes.
    ASSERT_EQ(AVIStreamRead(a, 10, 100, nullptr, 0, &bytes, &samples), AVIERR_OK);
    EXPECT_EQ(bytes, 400);
    EXPECT_EQ(samples, 100);
    std::uint8_t buffer[30];
    ASSERT_EQ(AVIStreamRead(a, 10, 100, buffer, sizeof buffer, &bytes, &samples), AVIERR_OK);
    // 30 bytes hold seven samples of 4 bytes, and the last 2 stay unused. Sample 10 starts the
    // buffer and sample 16 is at byte 24, low byte first.
    EXPECT_EQ(bytes, 28); // as many whole samples as fit
    EXPECT_EQ(samples, 7);
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[24], 16);
    // Not even one sample fits into 3 bytes, which is an error and not a read of zero samples.
    EXPECT_EQ(AVIStreamRead(a, 10, 1, buffer, 3, &bytes, &samples), AVIERR_BUFFERTOOSMALL);
    // A count that runs past the end is cut to the 10 samples left, but a start at the end itself,
    // as below, is refused.
    ASSERT_EQ(AVIStreamRead(a, 990, 100, nullptr, 0, &bytes, &samples), AVIERR_OK);
    EXPECT_EQ(samples, 10);
    EXPECT_EQ(AVIStreamRead(a, 1000, 1, buffer, sizeof buffer, &bytes, &samples), AVIERR_BADPARAM);

    // The wave export reads the format into an 18-byte record; this one is a 16-byte PCM format.
    WAVEFORMATEX wave{};
    LONG size = sizeof wave;
    EXPECT_EQ(AVIStreamReadFormat(a, 0, &wave, &size), AVIERR_OK);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(wave.nChannels, 2);
    EXPECT_EQ(wave.wBitsPerSample, 16);
    EXPECT_EQ(wave.cbSize, 0);
}

// WAVE headers with fields of 0: the file opens, its stream has a rate, and every byte of its data
// reads back in whole samples; a format too short to be one fails.
TEST(AudioReads, waveHeadersWithZeroFieldsStillReadEveryByte) {
    // Overwrites width bytes at offset at; a width of 0 instead cuts the format off at that
    // offset.
    struct Damage {
        const char* name;
        std::size_t at; // in the 16-byte PCM format
        std::uint32_t value;
        std::size_t width; // of the field
        HRESULT open;
        DWORD sampleSize;
    };
    // While the channels and bits are still there, a sample is 2 channels * 2 bytes = 4, even with
    // the block size zeroed. With everything zero nothing gives a size, and samples of 1 byte are
    // expected.
    const Damage damages[] = {
        {"rateZero", 4, 0, 4, AVIERR_OK, 4},
        {"bytesPerSecondZero", 8, 0, 4, AVIERR_OK, 4},
        {"blockAlignZero", 12, 0, 2, AVIERR_OK, 4},
        {"formatTagUnknown", 0, 0x1234, 2, AVIERR_OK, 4},
        {"everythingZero", 0, 0, 16, AVIERR_OK, 1},
        {"formatTooShort", 8, 0, 0, AVIERR_BADFORMAT, 0},
    };
    const Bytes good = waveFile(1000);
    // The data after the 8-byte chunk header, 4000 bytes, is the same in every damaged file.
    const Bytes samples(good.begin() + static_cast<std::ptrdiff_t>(find(good, "data") + 8),
                        good.end());
    for (const Damage& d : damages) {
        Bytes format = pcmFormat(2, 8000, 16);
        format.resize(16);
        if (d.width == 0) {
            format.resize(d.at);
        } else {
            // Writes the value low byte first, 0x1234 as 0x34, 0x12. Bytes past the fourth are 0,
            // which also avoids a shift by 32 bits or more.
            for (std::size_t i = 0; i < d.width; ++i)
                format[d.at + i] = static_cast<std::uint8_t>(i < 4 ? d.value >> (8 * i) : 0);
        }
        TempDir dir;
        writeBytes(dir.path("d.wav"),
                   Riff::list("WAVE", {Riff::chunk("fmt ", format), Riff::chunk("data", samples)},
                              "RIFF"));
        OpenFile file(dir.path("d.wav"));
        ASSERT_EQ(file.result(), d.open) << d.name;
        if (d.open != AVIERR_OK)
            continue;
        PAVISTREAM a = file.stream(streamtypeAUDIO);
        ASSERT_NE(a, nullptr) << d.name;
        const AVISTREAMINFO si = streamInfo(a);
        EXPECT_NE(si.dwRate, 0u) << d.name;
        EXPECT_NE(si.dwScale, 0u) << d.name;
        EXPECT_EQ(si.dwSampleSize, d.sampleSize) << d.name;
        // 1000 samples of 4 bytes or 4000 of 1 byte: both cover all the data.
        EXPECT_EQ(static_cast<std::size_t>(AVIStreamLength(a)) * d.sampleSize, samples.size())
            << d.name;
        EXPECT_TRUE(readAllSamples(a) == samples) << d.name;
        // The end must have a time, so the rate put in place of a zero one has to keep it within
        // range.
        EXPECT_GE(AVIStreamSampleToTime(a, AVIStreamLength(a)), 0) << d.name;
    }
}

TEST(AudioReads, waveDataSizePastTheEndKeepsWhatIsThere) {
    TempDir dir;
    Bytes bytes = waveFile(100, 0xFFFFFFFF);
    // 398 bytes are left of 400, which is 99 whole samples or 396 bytes; the odd 2 bytes are
    // dropped.
    bytes.resize(bytes.size() - 2); // half of the last sample is missing
    writeBytes(dir.path("cut.wav"), bytes);
    OpenFile file(dir.path("cut.wav"));
    ASSERT_EQ(file.result(), AVIERR_OK);
    PAVISTREAM a = file.stream(streamtypeAUDIO);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AVIStreamLength(a), 99);
    EXPECT_EQ(readAllSamples(a).size(), 396u);
}

} // namespace
} // namespace vfwtest
