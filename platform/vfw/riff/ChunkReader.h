// SPDX-License-Identifier: GPL-3.0-or-later
// Walking the chunks of a RIFF file: one level of a list at a time, bounded by the list and by
// the end of the file, whatever the sizes in the file claim.
#pragma once

#include "platform/vfw/riff/ByteSource.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <vector>

namespace vfw::riff {

struct Chunk {
    FOURCC id = 0;
    std::uint32_t size = 0;   // as the file says; the data may be cut short by the file's end
    std::uint64_t offset = 0; // of the chunk header
    FOURCC listType = 0;      // for RIFF and LIST chunks, else 0

    bool isList() const { return listType != 0; }
    std::uint64_t dataOffset() const { return offset + 8; }
    std::uint64_t dataEnd() const { return offset + 8 + size; }
    // Where the next chunk starts: the data is padded to an even size.
    std::uint64_t next() const { return dataEnd() + (size & 1); }
    // Where the chunks of a list start.
    std::uint64_t listBegin() const { return offset + 12; }
};

class ChunkReader {
public:
    ChunkReader(const ByteSource& source, std::uint64_t begin, std::uint64_t end);

    // The next chunk whose header lies inside the range; false at the end of the range or of the
    // file. The chunk's data may run past either: `dataEnd()` is not checked here.
    bool next(Chunk& chunk);

    std::uint64_t position() const { return m_position; }

private:
    const ByteSource& m_source;
    std::uint64_t m_position;
    std::uint64_t m_end;
};

// The end of a list's contents, bounded by `limit` (the enclosing list) and the file.
std::uint64_t listEnd(const ByteSource& source, const Chunk& list, std::uint64_t limit);

// Reads a chunk's data, at most `cap` bytes of it; false when that much is not in the file.
bool readChunkData(const ByteSource& source, const Chunk& chunk, std::vector<std::uint8_t>& data,
                   std::uint32_t cap);

} // namespace vfw::riff
