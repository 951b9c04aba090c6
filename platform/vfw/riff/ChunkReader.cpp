// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/riff/ChunkReader.h"

#include "platform/vfw/riff/Bytes.h"

#include <algorithm>

namespace vfw::riff {

ChunkReader::ChunkReader(const ByteSource& source, std::uint64_t begin, std::uint64_t end)
    : m_source(source)
    , m_position(begin)
    , m_end(std::min(end, source.size())) {}

bool ChunkReader::next(Chunk& chunk) {
    std::uint8_t header[12];
    if (m_position >= m_end || m_end - m_position < 8 || !m_source.readAt(m_position, header, 8))
        return false;
    chunk.id = le32(header);
    chunk.size = le32(header + 4);
    chunk.offset = m_position;
    chunk.listType = 0;
    // The type of a list is read even when its size is too small for it: writers that never
    // finished a file leave sizes of 0.
    if ((chunk.id == fccLIST || chunk.id == fccRIFF) &&
        m_source.readAt(m_position + 8, header + 8, 4))
        chunk.listType = le32(header + 8);
    m_position = chunk.next();
    return true;
}

std::uint64_t listEnd(const ByteSource& source, const Chunk& list, std::uint64_t limit) {
    return std::min({list.dataEnd(), limit, source.size()});
}

bool readChunkData(const ByteSource& source, const Chunk& chunk, std::vector<std::uint8_t>& data,
                   std::uint32_t cap) {
    const std::uint32_t size = std::min(chunk.size, cap);
    if (!source.contains(chunk.dataOffset(), size))
        return false;
    data.resize(size);
    return source.readAt(chunk.dataOffset(), data.data(), size);
}

} // namespace vfw::riff
