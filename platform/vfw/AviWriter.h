// The AVI file handler's writer: streams written as an AVI 1.0 file ('hdrl' with 'avih' and a
// 'strl' per stream, 'movi', 'idx1').
//
// The headers are laid out when the first data arrives, with room to spare; from then on the
// set of streams and their formats are fixed. The lengths, sizes and the index are completed
// when the writer is destroyed, once the file and all its streams are released. A file stays
// below 2 GiB: a write that would pass that fails with AVIERR_FILEWRITE.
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
    riff::ByteWriter headerList() const;
    bool layOut();
    bool writeHeaderList();
    FOURCC chunkId(std::size_t stream) const;

    bool m_laidOut = false;
    std::uint64_t m_moviAt = 0;  // where the 'movi' list starts
    std::uint64_t m_moviEnd = 0; // where its last complete chunk ends
    riff::ByteWriter m_index;    // the 'idx1' entries so far
};

} // namespace vfw
