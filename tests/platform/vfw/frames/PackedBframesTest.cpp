// MPEG-4 with packed B-frames, as DivX and Xvid wrote it: each reference VOP shares a chunk with
// the first B-VOP after it, and a tiny "not coded" VOP fills the slot where the reference is
// shown. The key-frame flag of a chunk that holds an I-VOP and a B-VOP covers a picture that
// needs the GOP before. Built here from FFmpeg's unpacked movie, and compared with FFmpeg's
// decoding of that movie and of the packed one.
#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/files/TestFiles.h"
#include "tests/platform/vfw/frames/ChunkStream.h"
#include "tests/platform/vfw/frames/DibPixels.h"
#include "tests/support/FfmpegReference.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>

namespace vfw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t vopStart = 0xB6;

// Positions of the start codes 00 00 01 `code` in `data`.
std::vector<std::size_t> startCodes(const Bytes& data, std::uint8_t code) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 3 < data.size(); ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == code)
            at.push_back(i);
    return at;
}

bool isBidirectional(const Bytes& chunk) {
    const auto vops = startCodes(chunk, vopStart);
    return !vops.empty() && vops.front() + 4 < chunk.size() && chunk[vops.front() + 4] >> 6 == 2;
}

class BitReader {
public:
    BitReader(const Bytes& data, std::size_t at)
        : m_data(data)
        , m_bit(at * 8) {}
    unsigned read(int bits) {
        unsigned v = 0;
        for (int i = 0; i < bits; ++i, ++m_bit) {
            const std::size_t byte = m_bit / 8;
            const unsigned b = byte < m_data.size() ? (m_data[byte] >> (7 - m_bit % 8)) & 1 : 0;
            v = v << 1 | b;
        }
        return v;
    }

private:
    const Bytes& m_data;
    std::size_t m_bit;
};

// Bits of vop_time_increment, from the video object layer header in `chunk`.
int timeIncrementBits(const Bytes& chunk) {
    std::size_t vol = chunk.size();
    for (std::size_t i = 0; i + 3 < chunk.size(); ++i)
        if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1 &&
            (chunk[i + 3] & 0xF0) == 0x20) {
            vol = i;
            break;
        }
    if (vol == chunk.size())
        return 0;
    BitReader bits(chunk, vol + 4);
    bits.read(1);     // random_accessible_vol
    bits.read(8);     // video_object_type_indication
    if (bits.read(1)) // is_object_layer_identifier
        bits.read(7);
    if (bits.read(4) == 15) // aspect_ratio_info: extended
        bits.read(16);
    if (bits.read(1)) { // vol_control_parameters
        bits.read(3);
        if (bits.read(1)) // vbv_parameters
            bits.read(79);
    }
    if (bits.read(2) != 0) // video_object_layer_shape: rectangular only
        return 0;
    bits.read(1);
    const unsigned resolution = bits.read(16);
    int n = 1;
    while ((1u << n) < resolution)
        ++n;
    return n;
}

// A P-VOP with vop_coded 0 that stands for `reference` (a chunk whose first VOP is a reference
// VOP) in its slot: it carries that VOP's time.
Bytes notCodedVop(const Bytes& reference, int incrementBits) {
    BitReader header(reference, startCodes(reference, vopStart).front() + 4);
    header.read(2); // vop_coding_type
    std::vector<int> bits = {0, 1};
    while (header.read(1)) // modulo_time_base
        bits.push_back(1);
    bits.push_back(0);
    bits.push_back(static_cast<int>(header.read(1))); // marker
    const unsigned increment = header.read(incrementBits);
    for (int i = incrementBits - 1; i >= 0; --i)
        bits.push_back(static_cast<int>((increment >> i) & 1));
    bits.insert(bits.end(), {1, 0}); // marker, vop_coded 0
    bits.push_back(0);               // stuffing: a 0, then 1s to the byte boundary
    while (bits.size() % 8)
        bits.push_back(1);
    Bytes vop = {0, 0, 1, vopStart};
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t b = 0;
        for (std::size_t j = 0; j < 8; ++j)
            b = static_cast<std::uint8_t>(b << 1 | bits[i + j]);
        vop.push_back(b);
    }
    return vop;
}

// The packed form of an unpacked stream in decode order (I0 P3 B1 B2 P6 B4 B5 ...):
// [I0] [P3 B1] [B2] [n] [P6 B4] [B5] [n] ..., one chunk per shown picture, with the DivX user
// data that tells decoders the stream is packed.
std::vector<Chunk> packed(const std::vector<Chunk>& unpacked) {
    const int incrementBits = timeIncrementBits(unpacked.front().data);
    std::vector<Chunk> out;
    bool referenceWaits = false; // the last reference has not taken a B-VOP yet
    bool referenceHeld = false;  // the last reference is shown later, by a not-coded VOP
    const Bytes* reference = nullptr;
    for (const Chunk& c : unpacked) {
        if (isBidirectional(c.data)) {
            if (referenceWaits) {
                out.back().data.insert(out.back().data.end(), c.data.begin(), c.data.end());
                referenceWaits = false;
                referenceHeld = true;
            } else {
                out.push_back({c.data, false});
            }
            continue;
        }
        if (referenceHeld)
            out.push_back({notCodedVop(*reference, incrementBits), false});
        out.push_back(c);
        reference = &c.data;
        referenceWaits = true;
        referenceHeld = false;
    }
    if (referenceHeld)
        out.push_back({notCodedVop(*reference, incrementBits), false});
    // DivX's user data, before the first VOP: version 5, build 1393, 'p' for packed.
    Bytes& first = out.front().data;
    const std::string divx = "DivX503b1393p";
    Bytes user = {0, 0, 1, 0xB2};
    user.insert(user.end(), divx.begin(), divx.end());
    first.insert(first.begin() + static_cast<std::ptrdiff_t>(startCodes(first, vopStart).front()),
                 user.begin(), user.end());
    return out;
}

TEST(PackedBframes, EveryFrameInAnyOrderIsWhatFfmpegShowsOfTheUnpackedMovie) {
    const std::string source = testsupport::mediaPath("frames_mpeg4_bframes.avi");
    const auto original = ChunkStream::copyOf(*openVideo(source));
    ASSERT_GT(timeIncrementBits(original->chunks().front().data), 0);
    const std::vector<Chunk> chunks = packed(original->chunks());
    ASSERT_EQ(chunks.size(), original->chunks().size());

    // Written as an AVI file, so that FFmpeg can say what the packed stream shows.
    vfwtest::TempDir dir;
    const std::string path = dir.path("packed.avi");
    {
        PAVIFILE out = nullptr;
        ASSERT_EQ(AVIFileOpen(&out, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
        AVISTREAMINFO si = original->info();
        PAVISTREAM s = nullptr;
        ASSERT_EQ(AVIFileCreateStream(out, &s, &si), AVIERR_OK);
        LONG size = 0;
        original->readFormat(0, nullptr, &size);
        Bytes format(static_cast<std::size_t>(size));
        original->readFormat(0, format.data(), &size);
        ASSERT_EQ(AVIStreamSetFormat(s, 0, format.data(), size), AVIERR_OK);
        for (std::size_t n = 0; n < chunks.size(); ++n) {
            Bytes data = chunks[n].data;
            // Writers flag every chunk that starts with an I-VOP.
            const auto vops = startCodes(data, vopStart);
            const bool intra = !vops.empty() && data[vops.front() + 4] >> 6 == 0;
            ASSERT_EQ(AVIStreamWrite(s, static_cast<LONG>(n), 1, data.data(),
                                     static_cast<LONG>(data.size()), intra ? AVIIF_KEYFRAME : 0,
                                     nullptr, nullptr),
                      AVIERR_OK);
        }
        AVIStreamRelease(s);
        AVIFileRelease(out);
    }
    const auto reference = testsupport::ffmpegFrames(source, 320 * 240 * 3);
    ASSERT_EQ(reference.size(), chunks.size());
    ASSERT_TRUE(testsupport::ffmpegFrames(path, 320 * 240 * 3) == reference)
        << "FFmpeg shows the packed movie as the unpacked one";

    // Forwards, in random order and backwards, each from a fresh reader.
    const auto stream = openVideo(path);
    ASSERT_TRUE(stream);
    std::vector<LONG> forwards(chunks.size());
    std::iota(forwards.begin(), forwards.end(), 0);
    std::vector<LONG> shuffled = forwards;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    std::vector<LONG> backwards(forwards.rbegin(), forwards.rend());
    for (const auto* positions : {&forwards, &shuffled, &backwards}) {
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        for (const LONG n : *positions) {
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib) << "frame " << n;
            ASSERT_TRUE(bgr24TopDown(dib) == reference[static_cast<std::size_t>(n)])
                << "frame " << n;
        }
    }
}

} // namespace
} // namespace vfw::test
