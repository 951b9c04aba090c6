// SPDX-License-Identifier: GPL-3.0-or-later
// H.265 chunks that carry the stream's parameter sets and SEI again after their slices, as a
// damaged or oddly written file may: every frame is still the picture FFmpeg decodes from the
// movie without them, reader after reader, on frame threads (whose copying of the decoder's state
// once met those units freeing it), in either framing of the units.
#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/platform/vfw/frames/OnCpus.h"
#include "tests/support/FfmpegReference.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The units of a chunk framed by start codes, each without its start code.
std::vector<Bytes> units(const Bytes& chunk) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 3 < chunk.size(); ++i)
        if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1)
            starts.push_back(i += 3);
    std::vector<Bytes> found;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : chunk.size();
        while (end > starts[k] && chunk[end - 1] == 0) // a four-byte start code's first zero
            --end;
        found.emplace_back(chunk.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                           chunk.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return found;
}

bool isSlice(const Bytes& unit) {
    return ((unit[0] >> 1) & 0x3F) <= 31;
}

enum class Framing { startCodes, lengthPrefixed };

void PrintTo(Framing f, std::ostream* os) {
    *os << (f == Framing::startCodes ? "startCodes" : "lengthPrefixed");
}

Bytes framed(const std::vector<Bytes>& units, Framing framing) {
    Bytes out;
    for (const Bytes& unit : units) {
        if (framing == Framing::startCodes) {
            out.insert(out.end(), {0, 0, 0, 1});
        } else {
            const auto size = static_cast<std::uint32_t>(unit.size());
            out.insert(out.end(), {std::uint8_t(size >> 24), std::uint8_t(size >> 16),
                                   std::uint8_t(size >> 8), std::uint8_t(size)});
        }
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// An hvcC record of `headers` (four-byte lengths), the configuration that length-prefixed units
// come with.
Bytes hvcC(const std::vector<Bytes>& headers) {
    Bytes record(23, 0);
    record[0] = 1;     // configurationVersion
    record[21] = 0xFF; // lengthSizeMinusOne: 3
    record[22] = static_cast<std::uint8_t>(headers.size());
    for (const Bytes& unit : headers) {
        const auto size = static_cast<std::uint16_t>(unit.size());
        record.insert(record.end(), {std::uint8_t((unit[0] >> 1) & 0x3F), 0, 1,
                                     std::uint8_t(size >> 8), std::uint8_t(size)});
        record.insert(record.end(), unit.begin(), unit.end());
    }
    return record;
}

class HevcAccessUnits : public testing::TestWithParam<Framing> {};

TEST_P(HevcAccessUnits, unitsAfterTheSlicesChangeNoPicture) {
    const std::string path = testsupport::mediaPath("alias_H265.avi");
    const auto original = openVideo(path);
    ASSERT_TRUE(original);
    const auto copy = ChunkStream::copyOf(*original);
    std::vector<Bytes> headers = units(copy->chunks().front().data);
    headers.erase(std::find_if(headers.begin(), headers.end(), isSlice), headers.end());
    ASSERT_GE(headers.size(), 3u); // VPS, SPS, PPS (and SEI)

    // Every chunk's units followed by the stream's headers again; length-prefixed units take
    // theirs from the format's hvcC record.
    std::vector<Chunk> chunks;
    for (const Chunk& chunk : copy->chunks()) {
        std::vector<Bytes> all = units(chunk.data);
        if (GetParam() == Framing::lengthPrefixed)
            std::erase_if(all, [](const Bytes& unit) { return !isSlice(unit); });
        all.insert(all.end(), headers.begin(), headers.end());
        chunks.push_back({framed(all, GetParam()), chunk.key});
    }
    Bytes format(copy->format().begin(), copy->format().begin() + sizeof(BITMAPINFOHEADER));
    if (GetParam() == Framing::lengthPrefixed) {
        const Bytes record = hvcC(headers);
        format.insert(format.end(), record.begin(), record.end());
    }
    const auto stream =
        std::make_shared<ChunkStream>(format, std::move(chunks), original->info().fccHandler);

    const auto length = static_cast<LONG>(stream->chunks().size());
    const auto output = FrameReader::open(original, nullptr)->output();
    const auto reference = testsupport::ffmpegFrames(
        path, static_cast<std::size_t>(output.width) * static_cast<std::size_t>(output.height) * 3);
    ASSERT_EQ(static_cast<LONG>(reference.size()), length);
    // The race the units set off is rare in any one run: many readers, each on frame threads.
    for (const int cpus : {2, 4}) {
        onCpus(cpus, [&] {
            for (int reader = 0; reader < 50; ++reader) {
                const auto frames = FrameReader::open(stream, nullptr);
                ASSERT_TRUE(frames);
                for (LONG n = 0; n < length; ++n) {
                    const void* dib = frames->getFrame(n);
                    ASSERT_TRUE(dib) << "reader " << reader << ", frame " << n;
                    ASSERT_TRUE(bgr24TopDown(dib) == reference[static_cast<std::size_t>(n)])
                        << "reader " << reader << ", frame " << n;
                }
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Framings, HevcAccessUnits,
                         testing::Values(Framing::startCodes, Framing::lengthPrefixed),
                         testsupport::PrintedName());

} // namespace
} // namespace vfw::test
