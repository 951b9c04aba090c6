// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/vfw/frames/MovieChunks.h"

#include "tests/platform/vfw/files/TestFiles.h"

#include <algorithm>
#include <stdexcept>

namespace vfw::test {

namespace {

// Finds a video chunk by stepping from chunk to chunk through the 'movi' list, then damages it in
// place. No byte is inserted or removed, so the positions of other chunks stay valid. A chunk's
// position is that of its id, with the little-endian size 4 bytes on and the data 8 bytes on.
// Asking for a frame the movie lacks throws before anything is changed.
std::uint32_t u32At(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

void putU32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    const Bytes le = vfwtest::Riff::u32(v);
    std::copy(le.begin(), le.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

std::size_t videoChunkAt(const Bytes& bytes, std::size_t k) {
    std::size_t pos = vfwtest::find(bytes, "movi") + 4;
    for (std::size_t frames = 0; pos + 8 <= bytes.size();) {
        // Just the stream number is compared, so chunks of stream 00 count whatever their last two
        // letters are.
        const bool video = bytes[pos] == '0' && bytes[pos + 1] == '0';
        if (video && frames++ == k)
            return pos;
        const std::uint32_t size = u32At(bytes, pos + 4);
        // Odd-sized data is followed by a pad byte that its size leaves out: size 5 advances by 8
        // + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    throw std::out_of_range("no such video chunk");
}

void zeroChunk(Bytes& bytes, std::size_t k) {
    const std::size_t at = videoChunkAt(bytes, k);
    const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
    std::fill(data, data + u32At(bytes, at + 4), 0);
}

void cutChunk(Bytes& bytes, std::size_t k, std::uint32_t kept) {
    const std::size_t at = videoChunkAt(bytes, k);
    const std::uint32_t size = u32At(bytes, at + 4);
    const std::uint32_t padded = size + (size & 1);
    // The 'JUNK' header needs 8 bytes of the old data, and an even `kept` lets it follow with no
    // pad byte. With size 101, padded to 102, and 40 kept, the junk holds 102 - 40 - 8 = 54 bytes.
    if (kept % 2 != 0 || padded < kept + 8)
        throw std::length_error("chunk too small to cut");
    putU32(bytes, at + 4, kept);
    const std::size_t junk = at + 8 + kept;
    std::copy_n("JUNK", 4, bytes.begin() + static_cast<std::ptrdiff_t>(junk));
    putU32(bytes, junk + 4, padded - kept - 8);
    // The index entry: offsets count from the 'movi' id or from the file's start.
    const std::size_t movi = vfwtest::find(bytes, "movi");
    const std::size_t index = vfwtest::find(bytes, "idx1");
    if (index == std::string::npos)
        return;
    const std::uint32_t entries = u32At(bytes, index + 4) / 16;
    for (std::uint32_t e = 0; e < entries; ++e) {
        // An entry is 16 bytes: id, flags, offset at 8 and size at 12.
        const std::size_t entry = index + 8 + std::size_t{e} * 16;
        const std::uint32_t offset = u32At(bytes, entry + 8);
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(entry),
                       bytes.begin() + static_cast<std::ptrdiff_t>(entry + 4),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at)) &&
            (offset == at - movi || offset == at))
            putU32(bytes, entry + 12, kept);
    }
}

} // namespace vfw::test
