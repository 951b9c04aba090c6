// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/export/SilentAvi.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace movietest {
namespace {

// Builds a RIFF file in which just the headers and one final byte are written. Bytes assembles
// each header in memory, headerList uses it for the stream description, and writeSilentAvi sums
// the chunk sizes of a segment before writing, then seeks from one chunk header to the next. The
// 64-bit offset carries the position across segments.
class Bytes {
public:
    Bytes& fourcc(const char* id) {
        m_bytes.insert(m_bytes.end(), id, id + 4);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return little(v, 2); }
    Bytes& u32(std::uint32_t v) { return little(v, 4); }
    const std::vector<char>& bytes() const { return m_bytes; }

private:
    // Emits the low byte first whatever the host's byte order: 0x0102 as two bytes becomes 02 01.
    Bytes& little(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            m_bytes.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    std::vector<char> m_bytes;
};

constexpr std::uint32_t chunkBytes = silentRate * silentBlock;
// One second is 176400 bytes, or 176408 with its chunk header, so 6086 chunks fit in a segment.
constexpr std::uint64_t chunksPerSegment = (std::uint64_t{1} << 30) / (8 + chunkBytes);

// The header list: 'avih', and one 'strl' with 'strh' and a 16-byte PCM 'strf'.
Bytes headerList(std::uint32_t samples) {
    Bytes b;
    // The sizes are fixed by the fields below: 92 is 4 + 64 + 24, and 168 is 4 + 64 + 100. Adding
    // a field means changing them.
    b.fourcc("LIST").u32(168).fourcc("hdrl");
    b.fourcc("avih").u32(56);
    b.u32(1000000 / 25).u32(chunkBytes).u32(0).u32(0).u32(0).u32(0).u32(1);
    b.u32(chunkBytes).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    b.fourcc("LIST").u32(92).fourcc("strl");
    b.fourcc("strh").u32(56).fourcc("auds").u32(0).u32(0).u16(0).u16(0).u32(0);
    b.u32(1).u32(silentRate).u32(0).u32(samples).u32(chunkBytes).u32(0xFFFFFFFF);
    b.u32(silentBlock).u16(0).u16(0).u16(0).u16(0);
    b.fourcc("strf").u32(16).u16(1).u16(2).u32(silentRate).u32(chunkBytes).u16(4).u16(16);
    return b;
}

} // namespace

bool writeSilentAvi(const std::string& path, std::uint32_t samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint64_t left = std::uint64_t{samples} * silentBlock;
    std::uint64_t at = 0;
    // The first pass runs even for zero samples, which gives a file with headers and an empty
    // chunk list.
    for (bool first = true; first || left > 0; first = false) {
        // One RIFF segment: its sizes first, then a header for each chunk of the hole.
        std::vector<std::uint32_t> chunks;
        for (std::uint64_t i = 0; i < chunksPerSegment && left > 0; ++i) {
            chunks.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(left, chunkBytes)));
            left -= chunks.back();
        }
        // Starts at 4 because a list's size includes its type code, here "movi", but not the eight
        // bytes before it.
        std::uint64_t moviSize = 4;
        for (const std::uint32_t size : chunks)
            moviSize += 8 + size;
        const Bytes hdrl = first ? headerList(samples) : Bytes();
        Bytes head;
        head.fourcc("RIFF").u32(static_cast<std::uint32_t>(4 + hdrl.bytes().size() + 8 + moviSize));
        head.fourcc(first ? "AVI " : "AVIX");
        const std::vector<char>& h = hdrl.bytes();
        Bytes movi;
        movi.fourcc("LIST").u32(static_cast<std::uint32_t>(moviSize)).fourcc("movi");
        out.seekp(static_cast<std::streamoff>(at));
        out.write(head.bytes().data(), static_cast<std::streamsize>(head.bytes().size()));
        out.write(h.data(), static_cast<std::streamsize>(h.size()));
        out.write(movi.bytes().data(), static_cast<std::streamsize>(movi.bytes().size()));
        at += head.bytes().size() + h.size() + movi.bytes().size();
        for (const std::uint32_t size : chunks) {
            Bytes chunk;
            chunk.fourcc("00wb").u32(size);
            out.seekp(static_cast<std::streamoff>(at));
            out.write(chunk.bytes().data(), 8);
            // Skips the sound without writing it. No padding byte is needed, since each size is a
            // multiple of 4.
            at += 8 + size;
        }
    }
    // The last chunk's sound is a hole too: the file must reach its end.
    if (samples > 0) {
        // For one second of sound, at ends at 200 + 176408 = 176608, and the byte at 176607 gives
        // the file that length.
        out.seekp(static_cast<std::streamoff>(at - 1));
        out.put(0);
    }
    // Closing flushes what is still buffered, so the result is taken afterwards; an earlier
    // failure stays set in the stream until here.
    out.close();
    return static_cast<bool>(out);
}

} // namespace movietest
