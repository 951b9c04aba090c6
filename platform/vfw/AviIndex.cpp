// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/AviIndex.h"

#include "platform/vfw/AviLayout.h"
#include "platform/vfw/avifile.h"
#include "platform/vfw/riff/Bytes.h"

#include <algorithm>
#include <array>
#include <set>

namespace vfw {
namespace {

using riff::le16;
using riff::le32;
using riff::le64;

constexpr int odmlMaxDepth = 4;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char fccChar(FOURCC id, int i) {
    return static_cast<char>((id >> (8 * i)) & 0xFF);
}

bool isPaletteChange(FOURCC id) {
    return fccChar(id, 2) == 'p' && fccChar(id, 3) == 'c';
}

// Adds one data chunk to its stream: a palette change is noted at the stream's current length.
void addChunk(StreamIndex& stream, FOURCC id, std::uint64_t dataOffset, std::uint32_t size,
              bool key) {
    if (isPaletteChange(id)) {
        stream.paletteChanges.push_back(
            {static_cast<std::uint32_t>(stream.entries.size()), dataOffset, size});
        return;
    }
    stream.entries.push_back({dataOffset, size, key});
}

// Reads the standard and super indexes below `indx`, at most `budget` entries in all (the file's
// size in 8-byte entries), each 'ix##' chunk once.
class OpenDmlReader {
public:
    OpenDmlReader(const riff::ByteSource& source, StreamIndex& stream)
        : m_source(source)
        , m_stream(stream)
        , m_budget(source.size() / 8) {}

    // Whether every standard index listed so far could be read.
    bool complete() const { return m_complete; }

    // False when `index` is not an index this reader knows.
    bool read(std::span<const std::uint8_t> index, int depth) {
        if (index.size() < odmlIndexHeaderSize || depth > odmlMaxDepth)
            return false;
        const std::uint16_t longsPerEntry = le16(index.data());
        const std::uint8_t type = index[3];
        const std::uint64_t inUse = le32(index.data() + 4);
        const std::size_t entryBytes = std::size_t{longsPerEntry} * 4;
        if (entryBytes == 0)
            return false;
        const std::uint64_t count =
            std::min<std::uint64_t>(inUse, (index.size() - odmlIndexHeaderSize) / entryBytes);
        const std::uint8_t* entry = index.data() + odmlIndexHeaderSize;
        if (type == odmlIndexOfChunks && entryBytes >= 8) {
            const std::uint64_t base = le64(index.data() + 12);
            const FOURCC id = le32(index.data() + 8);
            for (std::uint64_t i = 0; i < count && m_budget > 0; ++i, entry += entryBytes) {
                const std::uint32_t sizeField = le32(entry + 4);
                const std::uint64_t offset = base + le32(entry);
                const std::uint32_t size = sizeField & 0x7FFFFFFFu;
                if (offset < base || !m_source.contains(offset, size))
                    continue;
                addChunk(m_stream, id, offset, size, (sizeField & odmlNotKeyFrame) == 0);
                --m_budget;
            }
        } else if (type == odmlIndexOfIndexes && entryBytes >= 16) {
            for (std::uint64_t i = 0; i < count && m_budget > 0; ++i, entry += entryBytes)
                readStandardIndex(le64(entry), depth);
        } else {
            return false;
        }
        return true;
    }

private:
    void readStandardIndex(std::uint64_t chunkOffset, int depth) {
        if (!m_visited.insert(chunkOffset).second)
            return;
        riff::ChunkReader reader(m_source, chunkOffset, m_source.size());
        riff::Chunk chunk;
        std::vector<std::uint8_t> data;
        // An index is a plain chunk; pointing at a list (the file's start, a 'movi') is damage.
        if (!reader.next(chunk) || chunk.id == riff::fccRIFF || chunk.id == riff::fccLIST ||
            !riff::readChunkData(m_source, chunk, data, chunk.size) || !read(data, depth + 1))
            m_complete = false;
    }

    const riff::ByteSource& m_source;
    StreamIndex& m_stream;
    std::uint64_t m_budget;
    std::set<std::uint64_t> m_visited;
    bool m_complete = true;
};

FOURCC readFourcc(const riff::ByteSource& source, std::uint64_t offset) {
    std::uint8_t b[4];
    return source.readAt(offset, b, 4) ? le32(b) : 0;
}

// What the scan makes of the chunk header (`id`, `size`) with `room` bytes left in its list.
enum class ChunkKind { Data, List, Other, Damaged };

bool isPrintable(FOURCC id) {
    for (int i = 0; i < 4; ++i) {
        const char c = fccChar(id, i);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A data chunk of one of the `streams` streams: two digits and two letters ('00dc', '01wb').
bool isStreamChunk(FOURCC id, std::size_t streams) {
    const int stream = streamOfChunk(id);
    return stream >= 0 && static_cast<std::size_t>(stream) < streams && isLetter(fccChar(id, 2)) &&
           isLetter(fccChar(id, 3));
}

ChunkKind classifyChunk(FOURCC id, std::uint32_t size, std::uint64_t room, std::size_t streams) {
    if (id == riff::fccLIST)
        return room >= 12 ? ChunkKind::List : ChunkKind::Damaged;
    if (std::uint64_t{size} + 8 > room || !isPrintable(id))
        return ChunkKind::Damaged;
    return isStreamChunk(id, streams) ? ChunkKind::Data : ChunkKind::Other;
}

// Chunks a resync may land on besides data chunks: what writers put between them in 'movi'.
bool isResyncPoint(FOURCC id) {
    const char a = fccChar(id, 0), b = fccChar(id, 1), c = fccChar(id, 2), d = fccChar(id, 3);
    return id == riff::fccJUNK || id == fccIdx1 || id == fccIndx ||
           (a == 'i' && b == 'x' && isDigit(c) && isDigit(d)) ||
           (isDigit(a) && isDigit(b) && c == 'i' && d == 'x');
}

// Where the scan goes on after a header it cannot read at `from` - 1: the first position in
// [from, end) that holds the header of a data chunk of a known stream, an index or padding chunk,
// or a 'rec ' list, whose data fits in the list (as FFmpeg's demuxer resynchronises); `end` when
// there is none.
std::uint64_t resync(const riff::ByteSource& source, std::uint64_t from, std::uint64_t end,
                     std::size_t streams) {
    constexpr std::size_t block = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t at = from; at < end && end - at >= 8; at += block) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block + 11, end - at));
        bytes.resize(n);
        if (!source.readAt(at, bytes.data(), n))
            return end;
        for (std::size_t i = 0; i < block && i + 8 <= n; ++i) {
            const FOURCC id = le32(bytes.data() + i);
            const std::uint32_t size = le32(bytes.data() + i + 4);
            const std::uint64_t room = end - (at + i);
            if (id == riff::fccLIST) {
                if (room >= 12 && i + 12 <= n && le32(bytes.data() + i + 8) == fccRec &&
                    std::uint64_t{size} + 8 <= room)
                    return at + i;
                continue;
            }
            if (std::uint64_t{size} + 8 <= room &&
                (isStreamChunk(id, streams) || isResyncPoint(id)))
                return at + i;
        }
    }
    return end;
}

} // namespace

int streamOfChunk(FOURCC id) {
    const char a = fccChar(id, 0);
    const char b = fccChar(id, 1);
    if (!isDigit(a) || !isDigit(b))
        return -1;
    return (a - '0') * 10 + (b - '0');
}

bool readIdx1(const riff::ByteSource& source, const riff::Chunk& idx1, const MoviList& movi,
              std::vector<StreamIndex>& streams) {
    constexpr std::size_t entrySize = 16;
    constexpr std::size_t block = 4096;
    const std::uint64_t available = std::min<std::uint64_t>(
        idx1.size, source.size() - std::min(source.size(), idx1.dataOffset()));
    const std::uint64_t count = available / entrySize;
    std::vector<std::uint8_t> bytes;
    std::uint64_t base = 0;
    bool baseKnown = false;
    bool any = false;
    for (std::uint64_t first = 0; first < count; first += block) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(block, count - first));
        bytes.resize(n * entrySize);
        if (!source.readAt(idx1.dataOffset() + first * entrySize, bytes.data(), bytes.size()))
            break;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* e = bytes.data() + i * entrySize;
            const FOURCC id = le32(e);
            const int stream = streamOfChunk(id);
            if (stream < 0 || static_cast<std::size_t>(stream) >= streams.size())
                continue;
            const std::uint32_t offset = le32(e + 8);
            const std::uint32_t size = le32(e + 12);
            if (!baseKnown) {
                // Offsets count from the 'movi' type or from the start of the file: the first
                // entry tells which, by where its chunk really is.
                if (readFourcc(source, movi.listOffset + offset) == id)
                    base = movi.listOffset;
                else if (readFourcc(source, offset) == id)
                    base = 0;
                else
                    base = offset < movi.listOffset ? movi.listOffset : 0;
                baseKnown = true;
            }
            const std::uint64_t data = base + offset + 8;
            if (!source.contains(data, size))
                continue;
            addChunk(streams[static_cast<std::size_t>(stream)], id, data, size,
                     (le32(e + 4) & AVIIF_KEYFRAME) != 0);
            any = true;
        }
    }
    return any;
}

bool readOpenDmlIndex(const riff::ByteSource& source, std::span<const std::uint8_t> indx,
                      StreamIndex& stream) {
    OpenDmlReader reader(source, stream);
    reader.read(indx, 0);
    return reader.complete();
}

void scanMovi(const riff::ByteSource& source, const std::vector<MoviList>& movi, std::uint64_t from,
              std::vector<StreamIndex>& streams) {
    for (const MoviList& list : movi) {
        if (list.end <= from)
            continue;
        const std::uint64_t end = std::min(list.end, source.size());
        std::uint64_t pos = std::max(list.begin, from);
        std::array<std::uint8_t, 8> header{};
        // Whether `pos` lies past a pad byte, which some writers leave out after odd sizes.
        bool padded = false;
        while (pos < end && end - pos >= 8 && source.readAt(pos, header.data(), 8)) {
            const FOURCC id = le32(header.data());
            const std::uint32_t size = le32(header.data() + 4);
            switch (classifyChunk(id, size, end - pos, streams.size())) {
            case ChunkKind::List:
                // 'rec ' and other lists hold chunks of their own: walk into them.
                pos += 12;
                padded = false;
                break;
            case ChunkKind::Data:
                addChunk(streams[static_cast<std::size_t>(streamOfChunk(id))], id, pos + 8, size,
                         true);
                [[fallthrough]];
            case ChunkKind::Other:
                pos += 8 + std::uint64_t{size} + (size & 1);
                padded = (size & 1) != 0;
                break;
            case ChunkKind::Damaged:
                pos = resync(source, padded ? pos - 1 : pos + 1, end, streams.size());
                padded = false;
                break;
            }
        }
    }
}

StreamIndex mergeScanned(StreamIndex scanned, const StreamIndex& indexed) {
    std::vector<IndexEntry> known = indexed.entries;
    std::sort(known.begin(), known.end(),
              [](const IndexEntry& a, const IndexEntry& b) { return a.offset() < b.offset(); });
    for (IndexEntry& e : scanned.entries) {
        const auto it = std::lower_bound(
            known.begin(), known.end(), e.offset(),
            [](const IndexEntry& k, std::uint64_t offset) { return k.offset() < offset; });
        if (it != known.end() && it->offset() == e.offset())
            e.key = it->key;
    }
    const std::uint64_t scannedEnd = scanned.entries.empty() ? 0 : scanned.entries.back().offset();
    for (const IndexEntry& e : indexed.entries)
        if (scanned.entries.empty() || e.offset() > scannedEnd)
            scanned.entries.push_back(e);
    return scanned;
}

} // namespace vfw
