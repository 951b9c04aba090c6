// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/vfw/frames/HevcHeadersAfterSlices.h"

#include <algorithm>
#include <cstdint>

namespace vfw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The units of a chunk framed by start codes, each without its start code.
std::vector<Bytes> units(const Bytes& chunk) {
    // Positions of each unit's first byte, just past its start code.
    std::vector<std::size_t> starts;
    // The bound needs a byte after the start code, so one that ends the chunk opens no unit.
    for (std::size_t i = 0; i + 3 < chunk.size(); ++i)
        if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1)
            starts.push_back(i += 3);
    std::vector<Bytes> found;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // In 00 00 00 01 40 01 00 00 00 01 26 01 the units start at 4 and 10. The first one's end
        // is 10 - 3 = 7, and dropping the zero at 6 leaves 40 01.
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : chunk.size();
        while (end > starts[k] && chunk[end - 1] == 0) // a four-byte start code's first zero
            --end;
        found.emplace_back(chunk.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                           chunk.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return found;
}

// The type is the six bits below the first byte's top bit, and 0 to 31 are slice data: 0x26 gives
// 19, a slice, while 0x40 gives 32, a parameter set. The unit must not be empty.
bool isSlice(const Bytes& unit) {
    return ((unit[0] >> 1) & 0x3F) <= 31;
}

Bytes framed(const std::vector<Bytes>& units, HevcFraming framing) {
    Bytes out;
    for (const Bytes& unit : units) {
        if (framing == HevcFraming::startCodes) {
            out.insert(out.end(), {0, 0, 0, 1});
        } else {
            // The length is big-endian and leaves itself out: a unit of 300 bytes is preceded by
            // 00 00 01 2C.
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
    // The record's fixed part is 23 bytes; the fields not set below stay zero.
    Bytes record(23, 0);
    record[0] = 1;     // configurationVersion
    record[21] = 0xFF; // lengthSizeMinusOne: 3
    record[22] = static_cast<std::uint8_t>(headers.size());
    for (const Bytes& unit : headers) {
        const auto size = static_cast<std::uint16_t>(unit.size());
        // Each unit gets an array of its own, which is why the array count above equals the number
        // of headers. The bytes are the type, a 16-bit count of 1 and a 16-bit length: a type 32
        // unit of 24 bytes gives 20 00 01 00 18.
        record.insert(record.end(), {std::uint8_t((unit[0] >> 1) & 0x3F), 0, 1,
                                     std::uint8_t(size >> 8), std::uint8_t(size)});
        record.insert(record.end(), unit.begin(), unit.end());
    }
    return record;
}

} // namespace

void PrintTo(HevcFraming framing, std::ostream* os) {
    *os << (framing == HevcFraming::startCodes ? "startCodes" : "lengthPrefixed");
}

std::shared_ptr<ChunkStream> withHeadersAfterSlices(IAVIStream& stream, HevcFraming framing) {
    const auto copy = ChunkStream::copyOf(stream);
    if (copy->chunks().empty())
        return nullptr;
    std::vector<Bytes> headers = units(copy->chunks().front().data);
    // Keeps just the units ahead of the first slice; if the chunk opens with a slice, nothing
    // remains and the result is null.
    headers.erase(std::find_if(headers.begin(), headers.end(), isSlice), headers.end());
    if (headers.empty())
        return nullptr;

    std::vector<Chunk> chunks;
    for (const Chunk& chunk : copy->chunks()) {
        std::vector<Bytes> all = units(chunk.data);
        // The record already supplies the headers in this framing, so those inside the chunk go.
        // This has to come before the append below, which would otherwise be undone.
        if (framing == HevcFraming::lengthPrefixed)
            std::erase_if(all, [](const Bytes& unit) { return !isSlice(unit); });
        all.insert(all.end(), headers.begin(), headers.end());
        chunks.push_back({framed(all, framing), chunk.key});
    }
    // Whatever followed the BITMAPINFOHEADER is dropped, so that the record comes directly after
    // it.
    Bytes format(copy->format().begin(), copy->format().begin() + sizeof(BITMAPINFOHEADER));
    if (framing == HevcFraming::lengthPrefixed) {
        const Bytes record = hvcC(headers);
        format.insert(format.end(), record.begin(), record.end());
    }
    return std::make_shared<ChunkStream>(format, std::move(chunks), stream.info().fccHandler);
}

} // namespace vfw::test
