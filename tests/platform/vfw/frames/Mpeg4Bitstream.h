// MPEG-4 Part 2 bitstreams taken apart and put together by the tests, independently of the
// reader's own parsing: start codes, the VOL header's time resolution, VOP times, and the tiny
// VOPs marked "not coded" that encoders write where no picture is coded.
#pragma once

#include "platform/vfw/IAVIStream.h"
#include "tests/platform/vfw/frames/ChunkStream.h"

#include <cstdint>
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

// Writes the video stream `info` with format `format` and `chunks` (flagged as key frames by
// their `key`) as an AVI file through AVIFile's writer.
void writeVideo(const std::string& path, const AVISTREAMINFO& info,
                const std::vector<std::uint8_t>& format, const std::vector<Chunk>& chunks);

} // namespace vfw::test
