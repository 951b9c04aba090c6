// SPDX-License-Identifier: GPL-3.0-or-later
// Movies written by FFmpeg, read through AVIFile and compared with what FFmpeg's own tools see:
// the headers as ffprobe reports them, every video chunk as FFmpeg demuxes it, every audio byte,
// and the key frames. Each movie is read as written (FFmpeg writes 'idx1', and OpenDML indexes
// only past 1 GiB) and with its index hidden, so that 'movi' is scanned.
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/Process.h"
#include "tests/support/TestNames.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <sstream>

namespace vfwtest {
namespace {

using testsupport::mediaPath;
using testsupport::runProcess;

// Runs ffprobe and ffmpeg on a movie, parses what they print and compares it with what the AVIFile
// calls return. MovieHeaders checks the stream headers; IndexPaths checks chunks, audio bytes and
// key frames, taking its reference from the original movie even when it reads the copy with the
// hidden index. probe() splits each name=value line at the first '=', and a name that comes twice
// keeps its last value. A stream the movie lacks leaves the map empty, which the tests take to
// mean that AVIFile must not find one either.
std::map<std::string, std::string> probe(const std::string& path, const std::string& select,
                                         const std::string& entries, bool countPackets) {
    std::vector<std::string> argv{STILLPICK_FFPROBE, "-v", "error"};
    if (!select.empty())
        argv.insert(argv.end(), {"-select_streams", select});
    if (countPackets)
        argv.push_back("-count_packets");
    argv.insert(argv.end(), {"-show_entries", entries, "-of", "default=nw=1", path});
    std::map<std::string, std::string> fields;
    std::istringstream lines(runProcess(argv).output);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    return fields;
}

struct Packet {
    std::size_t size;
    std::uint32_t adler;
};

// The packets of one stream as FFmpeg demuxes them, from its framecrc output.
std::vector<Packet> ffmpegPackets(const std::string& path, const std::string& map) {
    // Copying passes the packets on undecoded, so sizes and checksums are those of the stored
    // chunks.
    const auto result = runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map",
                                    map, "-c", "copy", "-f", "framecrc", "-"});
    std::vector<Packet> packets;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // framecrc puts '#' before its header lines.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string field;
        std::vector<std::string> parts;
        while (std::getline(fields, field, ','))
            parts.push_back(field);
        // The fifth field is the size and the sixth the checksum, written in hexadecimal with 0x,
        // which std::stoul accepts in base 16. Any further fields are ignored.
        if (parts.size() >= 6)
            packets.push_back({std::stoul(parts[4]),
                               static_cast<std::uint32_t>(std::stoul(parts[5], nullptr, 16))});
    }
    return packets;
}

Bytes ffmpegStreamBytes(const std::string& path, const std::string& map) {
    // The data format writes the packets' bytes one after another with nothing between them, so
    // they compare directly with the samples read through AVIFile.
    const auto result = runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map",
                                    map, "-c", "copy", "-f", "data", "-"});
    return {result.output.begin(), result.output.end()};
}

std::vector<bool> ffprobeKeyFlags(const std::string& path) {
    const auto result = runProcess({STILLPICK_FFPROBE, "-v", "error", "-select_streams", "v:0",
                                    "-show_entries", "packet=flags", "-of", "csv=p=0", path});
    std::vector<bool> keys;
    std::istringstream lines(result.output);
    // The flags of a key packet start with K.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            keys.push_back(line[0] == 'K');
    return keys;
}

const char* const movies[] = {
    "video_audio.avi",    "video_only.avi",           "audio_only.avi",  "three_streams.avi",
    "rawvideo_bgr24.avi", "frames_mpeg4_bframes.avi", "index_adpcm.avi",
#ifndef STILLPICK_SANITIZED
    "opendml_1gib.avi",
#endif
};

class MovieHeaders : public testing::TestWithParam<const char*> {};

TEST_P(MovieHeaders, matchFfprobe) {
    const std::string path = mediaPath(GetParam());
    OpenFile file(path);
    ASSERT_EQ(file.result(), AVIERR_OK);
    const AVIFILEINFO fi = file.info();
    EXPECT_EQ(std::to_string(fi.dwStreams),
              probe(path, "", "format=nb_streams", false)["nb_streams"]);
    EXPECT_STREQ(fi.szFileType, "AVI File");

    const auto video = probe(path, "v:0", "stream=width,height,r_frame_rate,nb_read_packets", true);
    PAVISTREAM v = file.stream(streamtypeVIDEO);
    // Both sides must agree on whether there is a video stream; without one, the checks below are
    // skipped.
    ASSERT_EQ(v != nullptr, !video.empty());
    if (v) {
        const AVISTREAMINFO si = streamInfo(v);
        EXPECT_EQ(std::to_string(fi.dwWidth), video.at("width"));
        EXPECT_EQ(std::to_string(fi.dwHeight), video.at("height"));
        EXPECT_EQ(std::to_string(si.dwLength), video.at("nb_read_packets"));
        EXPECT_EQ(AVIStreamLength(v), static_cast<LONG>(si.dwLength));
        // ffprobe prints the rate in lowest terms, while the header's pair may have a common
        // factor: 50 and 2 become 25/1.
        const auto g = std::gcd(si.dwRate, si.dwScale);
        EXPECT_EQ(std::to_string(si.dwRate / g) + "/" + std::to_string(si.dwScale / g),
                  video.at("r_frame_rate"));
        EXPECT_EQ(si.rcFrame.right - si.rcFrame.left, static_cast<int>(fi.dwWidth));
        // AVI uses 0 for samples that vary in size, one to a chunk.
        EXPECT_EQ(si.dwSampleSize, 0u);
    }
    const auto audio = probe(path, "a:0", "stream=sample_rate,channels,block_align", false);
    PAVISTREAM a = file.stream(streamtypeAUDIO);
    ASSERT_EQ(a != nullptr, !audio.empty());
    if (a) {
        const auto format = readFormat(a);
        // A PCM format may end after 16 bytes, without cbSize. The copy takes the shorter of the
        // two lengths, and the rest of wave stays zero.
        ASSERT_GE(format.size(), 16u);
        WAVEFORMATEX wave{};
        std::memcpy(&wave, format.data(), std::min(format.size(), sizeof wave));
        EXPECT_EQ(std::to_string(wave.nSamplesPerSec), audio.at("sample_rate"));
        EXPECT_EQ(std::to_string(wave.nChannels), audio.at("channels"));
        EXPECT_EQ(streamInfo(a).dwSampleSize, wave.nBlockAlign);
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieHeaders, testing::ValuesIn(movies),
                         testsupport::PrintedName());

// A movie as FFmpeg wrote it (for opendml_1gib.avi: OpenDML indexes), or with its 'idx1' hidden
// as 'JUNK'.
enum class Indexes { Idx1, None };

struct IndexCase {
    const char* movie;
    Indexes indexes;
};

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.movie << (c.indexes == Indexes::Idx1 ? ", idx1" : ", scan");
}

std::string variantPath(const TempDir& dir, const IndexCase& c) {
    // Only hiding the index needs a copy; the original is read in place and not changed.
    if (c.indexes == Indexes::Idx1)
        return mediaPath(c.movie);
    const std::string path = dir.path(c.movie);
    // Both names have four characters, so sizes and offsets in the movie stay as they were, and
    // readers skip a 'JUNK' chunk.
    writeBytes(path, renamed(readBytes(mediaPath(c.movie)), "idx1", "JUNK"));
    return path;
}

class IndexPaths : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexPaths, videoChunksAudioBytesAndKeyFramesMatchFfmpeg) {
    // Declared before file, so that it is destroyed after it.
    TempDir dir;
    const std::string original = mediaPath(GetParam().movie);
    const std::string path = variantPath(dir, GetParam());
    OpenFile file(path);
    ASSERT_EQ(file.result(), AVIERR_OK);

    if (PAVISTREAM v = file.stream(streamtypeVIDEO)) {
        const auto packets = ffmpegPackets(original, "0:v:0");
        ASSERT_FALSE(packets.empty());
        ASSERT_EQ(AVIStreamLength(v), static_cast<LONG>(packets.size()));
        for (std::size_t n = 0; n < packets.size(); ++n) {
            const Bytes chunk = readChunk(v, static_cast<LONG>(n));
            ASSERT_EQ(chunk.size(), packets[n].size) << "frame " << n;
            ASSERT_EQ(adler32(chunk.data(), chunk.size()), packets[n].adler) << "frame " << n;
        }
        // Without any index the chunks carry no flags, and every frame may be a key frame.
        const auto keys = ffprobeKeyFlags(original);
        // The latest key frame at or before pos, which is what FIND_PREV | FIND_KEY asks for. With
        // keys at 0 and 12, position 5 gives 0 and position 12 gives 12; before the first key the
        // answer is -1.
        LONG lastKey = -1;
        for (std::size_t n = 0; n < keys.size(); ++n) {
            const LONG pos = static_cast<LONG>(n);
            if (keys[n] || GetParam().indexes == Indexes::None)
                lastKey = pos;
            ASSERT_EQ(AVIStreamFindSample(v, pos, FIND_PREV | FIND_KEY), lastKey) << "frame " << n;
        }
    }
    // Ends at the first index for which there is no audio stream, so a movie without audio skips
    // the loop.
    for (LONG i = 0; PAVISTREAM a = file.stream(streamtypeAUDIO, i); ++i) {
        const Bytes expected = ffmpegStreamBytes(original, "0:a:" + std::to_string(i));
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(readAllSamples(a) == expected) << "audio stream " << i;
        // The length counts samples, so multiplied by the sample size it must give the stream's
        // bytes.
        EXPECT_EQ(static_cast<std::size_t>(AVIStreamLength(a)) * streamInfo(a).dwSampleSize,
                  expected.size());
    }
}

std::vector<IndexCase> indexCases() {
    std::vector<IndexCase> cases;
    for (const char* movie : {"video_audio.avi", "three_streams.avi", "frames_mpeg4_bframes.avi",
                              "index_adpcm.avi", "rawvideo_bgr24.avi"})
        for (Indexes i : {Indexes::Idx1, Indexes::None})
            cases.push_back({movie, i});
#ifndef STILLPICK_SANITIZED
    // Read only as written: for Indexes::None, variantPath() would load the whole movie into
    // memory to make its copy.
    cases.push_back({"opendml_1gib.avi", Indexes::Idx1});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Movies, IndexPaths, testing::ValuesIn(indexCases()),
                         testsupport::PrintedName());

} // namespace
} // namespace vfwtest
