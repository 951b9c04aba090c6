// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/AviHeaders.h"

#include <algorithm>
#include <array>

namespace vfw {
namespace {

// A header chunk padded with zeros to its full size, so that short chunks read as 0 fields.
template <std::size_t N>
std::array<std::uint8_t, N> padded(std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, N> bytes{};
    // Copying the smaller of the two lengths keeps both ends in bounds: an empty chunk copies
    // nothing, and bytes past N are ignored.
    std::copy_n(data.begin(), std::min(data.size(), N), bytes.begin());
    return bytes;
}

} // namespace

// Padding first lets every fixed offset be read without a length check. A 20-byte chunk, for
// example, fills the fields up to totalFrames and leaves the rest 0. The last 16 of the 56 bytes
// are not kept.
MainHeader parseMainHeader(std::span<const std::uint8_t> data) {
    const auto b = padded<mainHeaderSize>(data);
    using riff::le32;
    MainHeader h;
    h.microSecPerFrame = le32(&b[0]);
    h.maxBytesPerSec = le32(&b[4]);
    h.paddingGranularity = le32(&b[8]);
    h.flags = le32(&b[12]);
    h.totalFrames = le32(&b[16]);
    h.initialFrames = le32(&b[20]);
    h.streams = le32(&b[24]);
    h.suggestedBufferSize = le32(&b[28]);
    h.width = le32(&b[32]);
    h.height = le32(&b[36]);
    return h;
}

StreamHeader parseStreamHeader(std::span<const std::uint8_t> data) {
    const auto b = padded<streamHeaderSize>(data);
    using riff::le16;
    using riff::le32;
    StreamHeader h;
    h.type = le32(&b[0]);
    h.handler = le32(&b[4]);
    h.flags = le32(&b[8]);
    h.priority = le16(&b[12]);
    h.language = le16(&b[14]);
    h.initialFrames = le32(&b[16]);
    h.scale = le32(&b[20]);
    h.rate = le32(&b[24]);
    h.start = le32(&b[28]);
    h.length = le32(&b[32]);
    h.suggestedBufferSize = le32(&b[36]);
    h.quality = le32(&b[40]);
    h.sampleSize = le32(&b[44]);
    // The frame is stored as signed 16-bit values, so the cast must come before widening: 0xFFF0
    // is -16, not 65520.
    h.frame.left = static_cast<INT16>(le16(&b[48]));
    h.frame.top = static_cast<INT16>(le16(&b[50]));
    h.frame.right = static_cast<INT16>(le16(&b[52]));
    h.frame.bottom = static_cast<INT16>(le16(&b[54]));
    return h;
}

// Writes the chunk's data only, without id or size. The order must match the offsets in
// parseMainHeader; ten fields and four zeros make 14 * 4 = 56 bytes, which is mainHeaderSize.
void appendMainHeader(riff::ByteWriter& out, const MainHeader& h) {
    for (const DWORD v : {h.microSecPerFrame, h.maxBytesPerSec, h.paddingGranularity, h.flags,
                          h.totalFrames, h.initialFrames, h.streams, h.suggestedBufferSize, h.width,
                          h.height, DWORD{0}, DWORD{0}, DWORD{0}, DWORD{0}})
        out.u32(v);
}

// Mirrors parseStreamHeader's offsets: 12 + 4 + 32 + 8 = 56 bytes, which is streamHeaderSize.
void appendStreamHeader(riff::ByteWriter& out, const StreamHeader& h) {
    out.u32(h.type);
    out.u32(h.handler);
    out.u32(h.flags);
    out.u16(h.priority);
    out.u16(h.language);
    for (const DWORD v : {h.initialFrames, h.scale, h.rate, h.start, h.length,
                          h.suggestedBufferSize, h.quality, h.sampleSize})
        out.u32(v);
    // Only the low 16 bits of each edge are kept, so edges survive a round trip only within -32768
    // to 32767.
    for (const INT16 v : {h.frame.left, h.frame.top, h.frame.right, h.frame.bottom})
        out.u16(static_cast<std::uint16_t>(v));
}

} // namespace vfw
