// SPDX-License-Identifier: GPL-3.0-or-later
// A video stream's chunks as the frame reader reads them: their sizes and data, the format in
// effect at each (palette changes applied) and the key frames its index flags. Owned by one frame
// reader and used from its thread.
#pragma once

#include "platform/vfw/IAVIStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vfw {

class StreamChunks {
public:
    // `format`: the stream's first format, as the reader read it.
    StreamChunks(std::shared_ptr<IAVIStream> stream, std::vector<std::uint8_t> format);

    const IAVIStream& stream() const { return *m_stream; }
    const AVISTREAMINFO& info() const { return m_info; }
    LONG length() const { return m_length; }
    const std::vector<std::uint8_t>& format() const { return m_format; }
    // Bytes of chunk `pos`; 0 for an empty or unreadable one.
    LONG size(LONG pos) const;
    // Reads chunk `pos` into `into`; false for an empty or unreadable chunk.
    bool read(LONG pos, std::vector<std::uint8_t>& into) const;
    // True when chunk `pos` reads as it did (the file was not cut short since), or is empty.
    bool stillThere(LONG pos);
    // The format at `pos`, valid until the next call.
    std::span<const std::uint8_t> formatAt(LONG pos);
    // The last chunk at or before `pos` that the index flags as a key frame; -1 when none.
    LONG flaggedKeyAtOrBefore(LONG pos) const;
    // The most frames from a chunk the index flags as a key frame to the next.
    std::size_t longestKeyInterval() const;

private:
    std::shared_ptr<IAVIStream> m_stream;
    AVISTREAMINFO m_info;
    LONG m_length = 0;
    std::vector<std::uint8_t> m_format;
    std::vector<std::uint8_t> m_formatAt; // the format at the last position asked
    std::vector<std::uint8_t> m_read;     // a chunk read by stillThere
    bool m_formatChanges = false;         // palettized: the colour table may change along it
};

} // namespace vfw
