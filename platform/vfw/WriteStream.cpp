// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/WriteStream.h"

#include "platform/vfw/StreamFormat.h"

#include <algorithm>

namespace vfw {

// Forwards the calls on one stream of a file being written to the FileWriter behind it, adding
// argument checks and sample arithmetic. Length and format are read from the writer at each call,
// so nothing is cached here. Sample searches treat every written sample as a match: the position
// is clamped into the stream, whatever the direction or key flags say.
LONG WriteStream::findSample(LONG pos, LONG flags) const {
    const LONG length = static_cast<LONG>(info().dwLength);
    if (length == 0 || (flags & FIND_TYPE) == FIND_FORMAT)
        return (flags & FIND_TYPE) == FIND_FORMAT && pos >= 0 ? 0 : -1;
    return std::clamp(pos, 0, length - 1);
}

HRESULT WriteStream::readFormat(LONG, void* format, LONG* size) const {
    return copyFormatOut(m_writer->written(m_number).format, format, size);
}

HRESULT WriteStream::setFormat(LONG, const void* format, LONG size) {
    if (format == nullptr || size <= 0)
        return AVIERR_BADPARAM;
    return m_writer->setFormat(
        m_number, {static_cast<const std::uint8_t*>(format), static_cast<std::size_t>(size)});
}

HRESULT WriteStream::write(LONG start, LONG samples, const void* buffer, LONG bufferSize,
                           DWORD flags, LONG* samplesWritten, LONG* bytesWritten) {
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    if (bufferSize < 0 || (buffer == nullptr && bufferSize > 0) || samples < 0)
        return AVIERR_BADPARAM;
    const std::span<const std::uint8_t> data{static_cast<const std::uint8_t*>(buffer),
                                             static_cast<std::size_t>(bufferSize)};
    const std::uint32_t sampleSize = m_writer->sampleSize(m_number);
    LONG count = 1;
    // Fixed-size samples are appended whatever `start` is, and counted from the bytes: 4096 bytes
    // at 4 a sample are 1024.
    if (sampleSize != 0) {
        count = static_cast<LONG>(data.size() / sampleSize);
    } else {
        // Samples skipped over are written as empty chunks: frames that were dropped.
        const LONG length = static_cast<LONG>(info().dwLength);
        // With a length of 10 and a start of 12, empty samples 10 and 11 go first; a failure
        // part-way does not take the earlier ones back.
        if (start > length) {
            for (LONG pos = length; pos < start; ++pos)
                if (const HRESULT hr = m_writer->writeSamples(m_number, {}, 1, 0); hr != AVIERR_OK)
                    return hr;
        } else if (start >= 0 && start < length) {
            // Samples already written cannot be replaced. A negative start passes both tests and
            // appends.
            return AVIERR_UNSUPPORTED;
        }
    }
    if (const HRESULT hr = m_writer->writeSamples(m_number, data, count, flags); hr != AVIERR_OK)
        return hr;
    if (samplesWritten)
        *samplesWritten = count;
    if (bytesWritten)
        *bytesWritten = bufferSize;
    return AVIERR_OK;
}

} // namespace vfw
