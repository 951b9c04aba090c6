// SPDX-License-Identifier: GPL-3.0-or-later
// A stream of a file opened for writing: a view of one of its writer's streams. Keeps the
// writer (and so the file) open while it lives.
#pragma once

#include "platform/vfw/FileWriter.h"

namespace vfw {

class WriteStream final : public IAVIStream {
public:
    WriteStream(std::shared_ptr<FileWriter> writer, std::size_t number)
        : m_writer(std::move(writer))
        , m_number(number) {}

    AVISTREAMINFO info() const override { return m_writer->written(m_number).info; }
    LONG findSample(LONG pos, LONG flags) const override;
    HRESULT readFormat(LONG pos, void* format, LONG* size) const override;
    HRESULT setFormat(LONG pos, const void* format, LONG size) override;
    HRESULT read(LONG, LONG, void*, LONG, LONG*, LONG*) override { return AVIERR_UNSUPPORTED; }
    HRESULT write(LONG start, LONG samples, const void* buffer, LONG bufferSize, DWORD flags,
                  LONG* samplesWritten, LONG* bytesWritten) override;

private:
    std::shared_ptr<FileWriter> m_writer;
    std::size_t m_number;
};

} // namespace vfw
