/*
 * Writes an AVI with a single sound stream of silence, without ever writing the silence itself.
 * The sizes are worked out first, because the headers at the front already state them. The
 * headers, one chunk header per second of sound and the index are then put at their computed
 * places, and the gaps between them read back as zeros.
 */
#include "tests/app/SilentAvi.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace movietest {
namespace {

class Bytes {
public:
    Bytes& fourcc(const char* id) {
        // Takes exactly four characters, so a literal's terminating null stays out of the file.
        m_bytes.insert(m_bytes.end(), id, id + 4);
        return *this;
    }
    Bytes& u16(std::uint16_t v) {
        // Lowest byte first, as RIFF wants it: 0x0102 becomes 02 01.
        for (int i = 0; i < 2; ++i)
            m_bytes.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    Bytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    const std::vector<char>& bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

} // namespace

bool writeSilentAvi(const std::string& path, std::uint32_t samples) {
    const std::uint64_t soundBytes = std::uint64_t{samples} * silentBlock;
    const std::uint32_t chunkBytes = silentRate * silentBlock;
    // Rounded up so that a shorter last chunk counts too, matching the passes of the loop below:
    // 250 bytes in chunks of 100 make 3.
    const std::uint64_t chunks = (soundBytes + chunkBytes - 1) / chunkBytes;
    // hdrl takes bytes 12..188; 'movi' follows, its chunks from 200 on.
    constexpr std::uint64_t moviAt = 188;
    const std::uint64_t moviEnd = moviAt + 12 + chunks * 8 + soundBytes;
    const std::uint64_t fileSize = moviEnd + 8 + chunks * 16;

    Bytes head;
    head.fourcc("RIFF").u32(static_cast<std::uint32_t>(fileSize - 8)).fourcc("AVI ");
    head.fourcc("LIST").u32(168).fourcc("hdrl");
    head.fourcc("avih").u32(56);
    head.u32(1000000 / 25).u32(chunkBytes).u32(0).u32(0x10).u32(0).u32(0).u32(1);
    head.u32(chunkBytes).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    head.fourcc("LIST").u32(92).fourcc("strl");
    head.fourcc("strh").u32(56).fourcc("auds").u32(0).u32(0).u16(0).u16(0).u32(0);
    head.u32(1).u32(silentRate).u32(0).u32(samples).u32(chunkBytes).u32(0xFFFFFFFF);
    head.u32(silentBlock).u16(0).u16(0).u16(0).u16(0);
    head.fourcc("strf").u32(16).u16(1).u16(2).u32(silentRate).u32(chunkBytes).u16(4).u16(16);
    head.fourcc("LIST").u32(static_cast<std::uint32_t>(moviEnd - moviAt - 8)).fourcc("movi");

    // Truncating matters: old contents would otherwise show through the gaps that are skipped.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(head.bytes().data(), static_cast<std::streamsize>(head.bytes().size()));
    Bytes index;
    index.fourcc("idx1").u32(static_cast<std::uint32_t>(chunks * 16));
    std::uint64_t at = moviAt + 12;
    for (std::uint64_t left = soundBytes; left > 0;) {
        const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, chunkBytes));
        Bytes header;
        header.fourcc("00wb").u32(size);
        out.seekp(static_cast<std::streamoff>(at));
        out.write(header.bytes().data(), 8);
        // Index offsets count from the 'movi' tag at byte 196, so the first chunk, at 200, gets 4.
        index.fourcc("00wb").u32(0x10).u32(static_cast<std::uint32_t>(at - (moviAt + 8))).u32(size);
        at += 8 + size;
        left -= size;
    }
    // Writing the index here, even with no entries, also gives the last chunk its full length.
    out.seekp(static_cast<std::streamoff>(moviEnd));
    out.write(index.bytes().data(), static_cast<std::streamsize>(index.bytes().size()));
    // Closing flushes what is buffered, so a write that fails only then still makes the result
    // false.
    out.close();
    return static_cast<bool>(out);
}

} // namespace movietest
