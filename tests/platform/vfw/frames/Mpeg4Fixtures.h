// SPDX-License-Identifier: GPL-3.0-or-later
// MPEG-4 Part 2 movies the tests build from FFmpeg's, taking bitstreams apart and putting them
// together independently of the reader's own parsing: start codes, the VOL header's time
// resolution, VOP times, the tiny VOPs marked "not coded" that encoders write where no picture
// is coded, and DivX's mark of packed B-frames; written as AVI files and read back in any order.
#pragma once

#include "platform/vfw/IAVIStream.h"
#include "tests/platform/vfw/frames/ChunkStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vfw::test {

constexpr std::uint8_t vopStartCode = 0xB6;

// Positions of the start codes 00 00 01 `code` in `data`.
std::vector<std::size_t> startCodes(const std::vector<std::uint8_t>& data, std::uint8_t code);

// Writes bits most significant first.
class BitWriter {
public:
    void put(unsigned value, int bits);
    // The bits so far, closed with MPEG-4's stuffing (a 0, then 1s to the byte boundary).
    std::vector<std::uint8_t> stuffed() const;

private:
    std::vector<bool> m_bits;
};

// Bits of vop_time_increment, from the video object layer header in `data`; 0 when it has none.
int timeIncrementBits(const std::vector<std::uint8_t>& data);

// When a VOP is shown: the seconds of its modulo_time_base and its vop_time_increment.
struct VopTime {
    unsigned seconds = 0;
    unsigned increment = 0;
};

// The time of the first VOP in `chunk`.
VopTime vopTime(const std::vector<std::uint8_t>& chunk, int incrementBits);

// A P-VOP header at `time`, start code included, closed after vop_coded; `markers` false writes
// the marker bits around vop_time_increment as 0, as no encoder does.
std::vector<std::uint8_t> vopHeader(VopTime time, int incrementBits, bool coded,
                                    bool markers = true);

// A P-VOP with vop_coded 0 at `time`: all of it is the header.
inline std::vector<std::uint8_t> notCodedVop(VopTime time, int incrementBits) {
    return vopHeader(time, incrementBits, false);
}

// `chunks` with dropped frames put in after the chunks `after` (one named twice is followed by
// two), each a not-coded VOP with the time of the VOP before it.
struct DroppedFrames {
    std::vector<Chunk> chunks;
    std::vector<std::size_t> shows; // frame n shows what chunk shows[n] of `chunks` shows
};
DroppedFrames withDroppedFrames(const std::vector<Chunk>& chunks,
                                const std::vector<std::size_t>& after, int incrementBits);

// Puts DivX's user data before the first VOP of `chunk`: version 5, build 1393, 'p' for packed
// B-frames, as DivX and Xvid write it in the first key frame.
void markPacked(std::vector<std::uint8_t>& chunk);

// Flags as key frames the chunks that start with an I-VOP, as writers do, and no others.
void flagIntraChunks(std::vector<Chunk>& chunks);

// Reads every frame of `stream` with fresh frame readers, forwards, in an order shuffled by `seed`
// and backwards: frame n must be `pictures[shows[n]]` (top-down BGR rows).
void expectEveryFrameInAnyOrder(const std::shared_ptr<IAVIStream>& stream,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                const std::vector<std::size_t>& shows, unsigned seed);

} // namespace vfw::test
