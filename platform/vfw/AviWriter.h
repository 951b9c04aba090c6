// SPDX-License-Identifier: GPL-3.0-or-later
// The AVI file handler's writer: streams written as an AVI 1.0 file ('hdrl' with 'avih' and a
// 'strl' per stream, 'movi', 'idx1'), which becomes an OpenDML file once it passes 1 GiB.
//
// The headers are laid out when the first data arrives, with room to spare: streams may still be
// added and formats set afterwards while the headers fit in that room, but the format of a
// stream that has data is fixed. Each stream's 'strl' and the header list keep room for an
// 'indx' super index and an 'odml' list, written as 'JUNK' while the file is one RIFF segment.
//
// A segment is closed before it would pass 1 GiB: the first keeps its 'idx1' (so that readers
// of AVI 1.0 see a whole file in it), every segment gets an 'ix##' standard index per stream at
// the end of its 'movi' list, and the data goes on in a RIFF 'AVIX' segment. The lengths, sizes
// and indexes are completed when the writer is destroyed, once the file and all its streams are
// released; a file that cannot be completed then is removed. A write that would need more segments
// than a super index holds fails with AVIERR_FILEWRITE.
#pragma once

#include "platform/vfw/FileWriter.h"
#include "platform/vfw/riff/Bytes.h"

namespace vfw {

class AviWriter final : public FileWriter {
public:
    using FileWriter::FileWriter;
    ~AviWriter() override;

protected:
    HRESULT canAddStream(const AVISTREAMINFO& info) const override;
    HRESULT canSetFormat(std::size_t stream, std::span<const std::uint8_t> format) const override;
    HRESULT writeChunk(std::size_t stream, std::span<const std::uint8_t> data,
                       DWORD flags) override;
    const char* fileType() const override { return "AVI File"; }

private:
    // Where one segment's 'ix##' chunk of a stream went, for the stream's super index.
    struct StandardIndexPlace {
        std::uint64_t offset;
        std::uint32_t size;
        std::uint32_t duration;
    };
    // A stream's OpenDML indexes: the entries of the segment being written and the standard
    // indexes of the segments before it.
    struct StreamIndexes {
        riff::ByteWriter entries;
        std::uint32_t count = 0;
        std::uint64_t duration = 0;
        std::vector<StandardIndexPlace> written;
        DWORD firstSegmentLength = 0;
    };

    riff::ByteWriter headerList(const std::vector<WrittenStream>& streams) const;
    // Whether headers for `streams` fit in front of the 'movi' list laid out already.
    bool fits(const std::vector<WrittenStream>& streams) const;
    bool layOut();
    bool writeHeaderList();
    bool openDml() const { return m_segments > 1; }
    // Whether a chunk follows the current segment's 'movi' list header.
    bool segmentHasData() const { return m_moviEnd > m_segmentMoviAt + 12; }
    // Bytes that closing the current segment adds when `stream` gets one more chunk in it.
    std::uint64_t closingBytes(std::size_t stream) const;
    // Closes the current segment and, when `next`, opens an 'AVIX' segment after it.
    bool closeSegment(bool standardIndexes, bool next);

    bool m_laidOut = false;
    std::uint64_t m_moviAt = 0;        // where the first segment's 'movi' list starts
    std::uint64_t m_riffAt = 0;        // where the current segment's RIFF chunk starts
    std::uint64_t m_segmentMoviAt = 0; // where the current segment's 'movi' list starts
    std::uint64_t m_moviEnd = 0;       // where its last complete chunk ends
    std::size_t m_segments = 1;
    riff::ByteWriter m_index; // the first segment's 'idx1' entries
    std::vector<StreamIndexes> m_indexes;
};

} // namespace vfw
