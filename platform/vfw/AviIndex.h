// SPDX-License-Identifier: GPL-3.0-or-later
// Where each stream's samples lie in an AVI file: built from 'idx1', from the OpenDML indexes
// ('indx' super indexes and 'ix##' standard indexes) or by scanning the 'movi' lists.
//
// Every entry kept lies wholly inside the file; entries that do not are dropped, so a file cut
// short keeps exactly the chunks whose data is complete.
#pragma once

#include "platform/vfw/riff/ChunkReader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vfw {

// One chunk of a stream, in 12 bytes (libavformat keeps 24 per entry): a million-frame movie's
// index is 12 MB. Offsets up to 2^48, far past any AVI file.
struct IndexEntry {
    IndexEntry() = default;
    IndexEntry(std::uint64_t offset, std::uint32_t bytes, bool isKey)
        : offsetLow(static_cast<std::uint32_t>(offset))
        , size(bytes)
        , offsetHigh(static_cast<std::uint16_t>(offset >> 32))
        , key(isKey) {}

    // Of the chunk's data.
    std::uint64_t offset() const { return std::uint64_t{offsetHigh} << 32 | offsetLow; }

    std::uint32_t offsetLow = 0;
    std::uint32_t size = 0;
    std::uint16_t offsetHigh = 0;
    bool key = false;
};
static_assert(sizeof(IndexEntry) == 12);

// A '##pc' chunk: colour-table changes that apply from video sample `position` on.
struct PaletteChange {
    std::uint32_t position = 0;
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

struct StreamIndex {
    std::vector<IndexEntry> entries;
    std::vector<PaletteChange> paletteChanges;
};

// One 'movi' list: `listOffset` is where its 'movi' type sits (what 'idx1' offsets count from),
// its chunks lie in [begin, end).
struct MoviList {
    std::uint64_t listOffset = 0;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The stream number of a data chunk id such as '01wb', or -1 for any other id.
int streamOfChunk(FOURCC id);

// Fills `streams` from an 'idx1' chunk whose offsets count from the first 'movi' list or from the
// start of the file, whichever its first entry shows. False when the index has no usable entry.
bool readIdx1(const riff::ByteSource& source, const riff::Chunk& idx1, const MoviList& movi,
              std::vector<StreamIndex>& streams);

// Fills `stream` from the data of its 'indx' chunk and the indexes it leads to. False when a
// standard index that the super index lists could not be read (its part of the file is then
// known only to a scan).
bool readOpenDmlIndex(const riff::ByteSource& source, std::span<const std::uint8_t> indx,
                      StreamIndex& stream);

// Appends the data chunks of the 'movi' lists that lie at or after `from` (a chunk boundary),
// in file order. A header that cannot be read (not a chunk id, or data past the list's end) is
// damage: the scan searches on byte by byte for the next plausible chunk of a known stream, so
// every intact chunk after it is kept too. Chunks found this way carry no key-frame flags; they
// are all marked as key frames.
void scanMovi(const riff::ByteSource& source, const std::vector<MoviList>& movi, std::uint64_t from,
              std::vector<StreamIndex>& streams);

// The chunks a scan found, with the key-frame flags that a damaged index still gives for them,
// followed by the indexed chunks that lie past the last one the scan found.
StreamIndex mergeScanned(StreamIndex scanned, const StreamIndex& indexed);

} // namespace vfw
