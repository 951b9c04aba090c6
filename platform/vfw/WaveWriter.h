// SPDX-License-Identifier: GPL-3.0-or-later
// The WAVE file handler's writer: one 'auds' stream written as a RIFF WAVE file ('fmt ', for
// compressed sound 'fact', and 'data'). The header goes out with the first data; the sizes are
// completed when the writer is destroyed, that is when the file and its stream have both been
// released, and a file that cannot be completed then is removed.
#pragma once

#include "platform/vfw/FileWriter.h"

namespace vfw {

class WaveWriter final : public FileWriter {
public:
    using FileWriter::FileWriter;
    ~WaveWriter() override;

protected:
    HRESULT canAddStream(const AVISTREAMINFO& info) const override;
    HRESULT canSetFormat(std::size_t stream, std::span<const std::uint8_t> format) const override;
    HRESULT writeChunk(std::size_t stream, std::span<const std::uint8_t> data,
                       DWORD flags) override;
    const char* fileType() const override { return "Wave File"; }

private:
    bool writeHeader();
    // Writes what is left of the file once all of its data is written.
    bool complete();

    bool m_headerWritten = false;
    std::uint64_t m_dataSizeAt = 0; // where the 'data' chunk's size field sits
    std::uint64_t m_factAt = 0;     // where the 'fact' chunk's sample count sits, if there is one
};

} // namespace vfw
