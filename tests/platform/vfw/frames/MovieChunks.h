// SPDX-License-Identifier: GPL-3.0-or-later
// The video chunks of a movie FFmpeg wrote, found and damaged in its bytes: as a disk, a cable or
// a recorder that stopped short leaves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vfw::test {

using Bytes = std::vector<std::uint8_t>;

// Where the chunk of video frame `k` starts (its id) in the first 'movi' list, walking the chunk
// sizes.
std::size_t videoChunkAt(const Bytes& bytes, std::size_t k);

// Video frame `k`'s data all zeros, its chunk and index entry as they were.
void zeroChunk(Bytes& bytes, std::size_t k);

// Video frame `k`'s data cut to its first `kept` bytes (even, at least 8 fewer than it has): its
// chunk header and 'idx1' entry give the shorter size, and a 'JUNK' chunk holds the rest, so
// that the chunks after it stay where they are.
void cutChunk(Bytes& bytes, std::size_t k, std::uint32_t kept);

} // namespace vfw::test
