// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/vfw/frames/Mpeg4Fixtures.h"

#include "platform/vfw/FrameReader.h"
#include "tests/platform/vfw/frames/DibPixels.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace vfw::test {

using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads bits most significant first, starting at byte `at`. Past the end it gives zeros, which
// also ends loops that read until a 0 bit. It refers to the data without copying, so the data must
// outlive it.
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

} // namespace

std::vector<std::size_t> startCodes(const Bytes& data, std::uint8_t code) {
    std::vector<std::size_t> at;
    // A position is that of the first zero byte, so callers add 4 to reach what follows the code.
    for (std::size_t i = 0; i + 3 < data.size(); ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == code)
            at.push_back(i);
    return at;
}

// Takes the low `bits` bits of `value`: put(5, 4) appends 0101.
void BitWriter::put(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i)
        m_bits.push_back((value >> i) & 1);
}

Bytes BitWriter::stuffed() const {
    std::vector<bool> bits = m_bits;
    // The 0 is added even when the bits already fill whole bytes, which then gains a full byte
    // 0x7F. The three bits 101 become 10101111, 0xAF.
    bits.push_back(false);
    while (bits.size() % 8)
        bits.push_back(true);
    Bytes out;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t b = 0;
        for (std::size_t j = 0; j < 8; ++j)
            b = static_cast<std::uint8_t>(b << 1 | (bits[i + j] ? 1 : 0));
        out.push_back(b);
    }
    return out;
}

int timeIncrementBits(const Bytes& data) {
    std::size_t vol = data.size();
    // A video object layer's start code may be anything from 0x20 to 0x2F, so the high half is
    // compared here, where startCodes() looks for one exact value.
    for (std::size_t i = 0; i + 3 < data.size(); ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0xF0) == 0x20) {
            vol = i;
            break;
        }
    if (vol == data.size())
        return 0;
    // Most fields are read just to step over them. Optional ones shift all that follows, so the
    // order and widths must match the header's layout exactly.
    BitReader bits(data, vol + 4);
    bits.read(1);     // random_accessible_vol
    bits.read(8);     // video_object_type_indication
    if (bits.read(1)) // is_object_layer_identifier
        bits.read(7);
    if (bits.read(4) == 15) // aspect_ratio_info: extended
        bits.read(16);
    if (bits.read(1)) { // vol_control_parameters
        bits.read(3);
        if (bits.read(1)) { // vbv_parameters
            // The 79 bits are taken in parts because one read returns at most 32.
            bits.read(32);
            bits.read(32);
            bits.read(15);
        }
    }
    if (bits.read(2) != 0) // video_object_layer_shape: rectangular only
        return 0;
    bits.read(1);
    const unsigned resolution = bits.read(16);
    // The smallest width, at least 1, that can hold increments from 0 to resolution - 1: a
    // resolution of 25 needs 5 bits, 30000 needs 15, and 1 still takes 1.
    int n = 1;
    while ((1u << n) < resolution)
        ++n;
    return n;
}

VopTime vopTime(const Bytes& chunk, int incrementBits) {
    // The chunk must contain a VOP, as the first position is used unchecked.
    BitReader header(chunk, startCodes(chunk, vopStartCode).front() + 4);
    header.read(2); // vop_coding_type
    VopTime time;
    // Each 1 bit stands for one second and a 0 ends the run, so 110 means two seconds.
    while (header.read(1)) // modulo_time_base
        ++time.seconds;
    header.read(1); // marker
    time.increment = header.read(incrementBits);
    return time;
}

Bytes vopHeader(VopTime time, int incrementBits, bool coded, bool markers) {
    BitWriter bits;
    // The fields come in the order vopTime() reads them. An increment of 3 in 5 bits, no seconds,
    // not coded, gives 01 0 1 00011 1 0, and after stuffing the bytes 51 CF follow the start code.
    bits.put(1, 2); // vop_coding_type: P
    for (unsigned s = 0; s < time.seconds; ++s)
        bits.put(1, 1);
    bits.put(0, 1);
    bits.put(markers ? 1 : 0, 1);
    bits.put(time.increment, incrementBits);
    bits.put(markers ? 1 : 0, 1);
    bits.put(coded ? 1 : 0, 1);
    Bytes vop = {0, 0, 1, vopStartCode};
    const Bytes body = bits.stuffed();
    vop.insert(vop.end(), body.begin(), body.end());
    return vop;
}

DroppedFrames withDroppedFrames(const std::vector<Chunk>& chunks,
                                const std::vector<std::size_t>& after, int incrementBits) {
    DroppedFrames out;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        out.chunks.push_back(chunks[i]);
        out.shows.push_back(i);
        // `after` holds indices into the input, not the growing output. With three chunks and
        // `after` {1, 1}, `shows` becomes 0, 1, 1, 1, 2.
        const auto drops = std::count(after.begin(), after.end(), i);
        // The seconds are left at 0 because the copy repeats the time of the VOP before it and so
        // moves no further second on.
        const VopTime time{0, vopTime(chunks[i].data, incrementBits).increment};
        for (std::ptrdiff_t d = 0; d < drops; ++d) {
            out.chunks.push_back({notCodedVop(time, incrementBits), false});
            out.shows.push_back(i);
        }
    }
    return out;
}

void markPacked(Bytes& chunk) {
    const std::string divx = "DivX503b1393p";
    Bytes user = {0, 0, 1, 0xB2};
    user.insert(user.end(), divx.begin(), divx.end());
    // Inserting before the VOP keeps any headers ahead of it in place; the chunk must contain a
    // VOP.
    chunk.insert(chunk.begin() +
                     static_cast<std::ptrdiff_t>(startCodes(chunk, vopStartCode).front()),
                 user.begin(), user.end());
}

void flagIntraChunks(std::vector<Chunk>& chunks) {
    for (Chunk& c : chunks) {
        const auto vops = startCodes(c.data, vopStartCode);
        // The coding type is the top two bits after the start code, and 0 is an I-VOP: 0x10 gives
        // 0, 0x51 gives 1, a P-VOP. A chunk with no VOP, or one cut off right after the code, is
        // not a key frame.
        c.key =
            !vops.empty() && vops.front() + 4 < c.data.size() && c.data[vops.front() + 4] >> 6 == 0;
    }
}

void expectEveryFrameInAnyOrder(const std::shared_ptr<IAVIStream>& stream,
                                const std::vector<Bytes>& pictures,
                                const std::vector<std::size_t>& shows, unsigned seed) {
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->info().dwLength, shows.size());
    std::vector<LONG> forwards(shows.size());
    std::iota(forwards.begin(), forwards.end(), 0);
    std::vector<LONG> shuffled = forwards;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
    std::vector<LONG> backwards(forwards.rbegin(), forwards.rend());
    // Each order gets a new reader, so pictures kept from one pass can't hide a failure in the
    // next.
    for (const auto* positions : {&forwards, &shuffled, &backwards}) {
        const auto reader = FrameReader::open(stream, nullptr);
        ASSERT_TRUE(reader);
        for (const LONG n : *positions) {
            // Dropped frames repeat a picture, so several positions may map to the same one.
            const std::size_t shown = shows[static_cast<std::size_t>(n)];
            const void* dib = reader->getFrame(n);
            ASSERT_TRUE(dib) << "frame " << n;
            ASSERT_TRUE(bgr24TopDown(dib) == pictures[shown])
                << "frame " << n << " should show picture " << shown;
        }
    }
}

} // namespace vfw::test
