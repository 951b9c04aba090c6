// SPDX-License-Identifier: GPL-3.0-or-later
// A file opened for writing, as the base of the AVI and WAVE writers: it keeps the streams'
// headers, formats and counts, and hands their data to the writer, which lays out the file.
//
// The writer is shared by the file's handle and by every stream taken from it; the file is
// completed on disk when the last of them is released (the derived destructor does that), or
// removed when it cannot be completed.
// Used from one thread at a time.
#pragma once

#include "platform/vfw/IAVIFile.h"
#include "platform/vfw/riff/OutputFile.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vfw {

struct WrittenStream {
    AVISTREAMINFO info{}; // as created, with dwLength and dwSuggestedBufferSize kept up to date
    std::vector<std::uint8_t> format;
    std::uint64_t bytes = 0;
};

class FileWriter : public IAVIFile, public std::enable_shared_from_this<FileWriter> {
public:
    explicit FileWriter(std::unique_ptr<riff::OutputFile> out)
        : m_out(std::move(out)) {}

    AVIFILEINFO info() const override;
    HRESULT getStream(std::shared_ptr<IAVIStream>& stream, DWORD type, LONG index) override;
    HRESULT createStream(std::shared_ptr<IAVIStream>& stream, const AVISTREAMINFO& info) override;

    const WrittenStream& written(std::size_t stream) const { return m_streams[stream]; }

    // Checks a stream's new format against what was written already, then stores it.
    HRESULT setFormat(std::size_t stream, std::span<const std::uint8_t> format);

    // Writes one chunk of a stream's data holding `samples` samples.
    HRESULT writeSamples(std::size_t stream, std::span<const std::uint8_t> data, LONG samples,
                         DWORD flags);

    // Bytes of one sample of `stream`, or 0 when each chunk is one sample.
    std::uint32_t sampleSize(std::size_t stream) const;

protected:
    virtual HRESULT canAddStream(const AVISTREAMINFO& info) const = 0;
    virtual HRESULT canSetFormat(std::size_t stream,
                                 std::span<const std::uint8_t> format) const = 0;
    virtual HRESULT writeChunk(std::size_t stream, std::span<const std::uint8_t> data,
                               DWORD flags) = 0;
    virtual const char* fileType() const = 0;

    std::vector<WrittenStream> m_streams;
    std::unique_ptr<riff::OutputFile> m_out;
};

} // namespace vfw
