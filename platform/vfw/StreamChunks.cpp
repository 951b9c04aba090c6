// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/StreamChunks.h"

#include "platform/win/DibHeader.h"

#include <algorithm>

namespace vfw {

// Reads a video stream's chunks, formats and key-frame flags through IAVIStream. size() asks with
// a null buffer and read() allocates from its answer, so a failed call counts as an empty chunk in
// both. formatAt() refills one member buffer, so its span must be used before the next call.
StreamChunks::StreamChunks(std::shared_ptr<IAVIStream> stream, std::vector<std::uint8_t> format)
    : m_stream(std::move(stream))
    , m_info(m_stream->info())
    , m_length(static_cast<LONG>(m_info.dwStart + m_info.dwLength))
    , m_format(std::move(format)) {
    const auto header = win::readDibHeader(m_format);
    // Above 8 bits per pixel formatAt() returns the first format without asking the stream.
    m_formatChanges = header && header->biBitCount <= 8;
}

LONG StreamChunks::size(LONG pos) const {
    LONG bytes = 0, samples = 0;
    if (m_stream->read(pos, 1, nullptr, 0, &bytes, &samples) != AVIERR_OK)
        return 0;
    return bytes;
}

bool StreamChunks::read(LONG pos, std::vector<std::uint8_t>& into) const {
    const LONG bytesThere = size(pos);
    if (bytesThere <= 0)
        return false;
    into.resize(static_cast<std::size_t>(bytesThere));
    LONG bytes = 0, samples = 0;
    if (m_stream->read(pos, 1, into.data(), bytesThere, &bytes, &samples) != AVIERR_OK ||
        bytes <= 0)
        return false;
    into.resize(static_cast<std::size_t>(std::min(bytes, bytesThere)));
    return true;
}

bool StreamChunks::stillThere(LONG pos) {
    return size(pos) <= 0 || read(pos, m_read);
}

std::span<const std::uint8_t> StreamChunks::formatAt(LONG pos) {
    if (!m_formatChanges)
        return m_format;
    LONG bytes = 0;
    // The null buffer asks for the size alone; a size of 0 or less, or above 16 MiB, falls back to
    // the first format before anything is allocated.
    if (m_stream->readFormat(pos, nullptr, &bytes) != AVIERR_OK || bytes <= 0 || bytes > (1 << 24))
        return m_format;
    m_formatAt.resize(static_cast<std::size_t>(bytes));
    if (m_stream->readFormat(pos, m_formatAt.data(), &bytes) != AVIERR_OK)
        return m_format;
    m_formatAt.resize(static_cast<std::size_t>(std::min<LONG>(bytes, LONG(m_formatAt.size()))));
    return m_formatAt;
}

LONG StreamChunks::flaggedKeyAtOrBefore(LONG pos) const {
    const LONG key = m_stream->findSample(pos, FIND_PREV | FIND_KEY);
    // A key frame found after pos cannot start decoding for it, so it counts as none.
    return key > pos ? -1 : key;
}

std::size_t StreamChunks::longestKeyInterval() const {
    LONG longest = 1;
    LONG key = m_stream->findSample(0, FIND_NEXT | FIND_KEY);
    while (key >= 0 && key < m_length) {
        const LONG next = m_stream->findSample(key + 1, FIND_NEXT | FIND_KEY);
        // The last key frame's interval runs to the stream's end: keys at 0, 10 and 25 in a length
        // of 60 give 10, 15 and 35, so 35. Stopping when next is not beyond key also keeps the
        // loop from repeating.
        const LONG end = next > key ? next : m_length;
        longest = std::max(longest, end - key);
        if (next <= key)
            break;
        key = next;
    }
    return static_cast<std::size_t>(longest);
}

} // namespace vfw
