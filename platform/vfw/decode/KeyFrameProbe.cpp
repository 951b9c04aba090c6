// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/KeyFrameProbe.h"

#include <algorithm>

namespace vfw::decode {

namespace {

// B-frames in a row, such as the leading ones of a key frame: a handful at most; the cap bounds
// the chunks read.
constexpr int maxBframeRun = 16;

constexpr std::uint8_t vopStartCode = 0xB6;
// The largest chunk read to ask whether it is a dropped frame: a not-coded VOP is a start code
// and a few bytes of header.
constexpr std::size_t maxNotCodedBytes = 64;

// Reads bits most significant first; past the end it reads zeros and says so.
class BitReader {
public:
    BitReader(std::span<const std::uint8_t> data, std::size_t byte)
        : m_data(data)
        , m_bit(byte * 8) {}

    unsigned read(int bits) {
        unsigned value = 0;
        for (int i = 0; i < bits; ++i, ++m_bit) {
            const std::size_t byte = m_bit / 8;
            if (byte >= m_data.size()) {
                m_overrun = true;
                value <<= 1;
                continue;
            }
            value = value << 1 | ((m_data[byte] >> (7 - m_bit % 8)) & 1u);
        }
        return value;
    }
    void skip(std::size_t bits) {
        m_bit += bits;
        if ((m_bit + 7) / 8 > m_data.size())
            m_overrun = true;
    }
    bool overrun() const { return m_overrun; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_bit;
    bool m_overrun = false;
};

// Offsets of the start codes 00 00 01 xx in `data` whose code byte passes `wanted`.
template <typename Wanted>
std::vector<std::size_t> startCodes(std::span<const std::uint8_t> data, Wanted wanted,
                                    std::size_t most = SIZE_MAX) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 3 < data.size() && at.size() < most; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && wanted(data[i + 3])) {
            at.push_back(i);
            i += 3;
        }
    }
    return at;
}

std::vector<std::size_t> vopStarts(std::span<const std::uint8_t> chunk) {
    return startCodes(chunk, [](std::uint8_t code) { return code == vopStartCode; });
}

// vop_time_increment_resolution of the VOL header at `at`; 0 when the header is unusable.
unsigned volTimeResolution(std::span<const std::uint8_t> data, std::size_t at) {
    BitReader bits(data, at + 4);
    bits.read(1); // random_accessible_vol
    bits.read(8); // video_object_type_indication
    unsigned verid = 1;
    if (bits.read(1)) { // is_object_layer_identifier
        verid = bits.read(4);
        bits.read(3); // priority
    }
    if (bits.read(4) == 15) // aspect_ratio_info: extended, the ratio follows
        bits.read(16);
    if (bits.read(1)) { // vol_control_parameters
        bits.read(3);   // chroma_format, low_delay
        if (bits.read(1))
            bits.skip(79); // vbv_parameters
    }
    const unsigned shape = bits.read(2);
    if (shape == 3 && verid != 1) // greyscale
        bits.read(4);             // video_object_layer_shape_extension
    if (!bits.read(1))            // marker
        return 0;
    const unsigned resolution = bits.read(16); // vop_time_increment_resolution
    return bits.overrun() ? 0 : resolution;
}

PictureType vopType(std::uint8_t firstByte) {
    switch (firstByte >> 6) {
    case 0:
        return PictureType::Intra;
    case 1:
        return PictureType::Predicted;
    case 2:
        return PictureType::Bidirectional;
    default:
        return PictureType::Sprite;
    }
}

// The type in the first byte of a NAL unit's header.
int nalType(Bitstream kind, std::uint8_t firstByte) {
    return kind == Bitstream::Hevc ? (firstByte >> 1) & 0x3F : firstByte & 0x1F;
}

constexpr int h264Idr = 5;
// H.265 random access pictures: broken links (16 to 18), IDR (19, 20) and clean random access
// (21), whose skipped leading pictures need the GOP before.
constexpr int hevcFirstRandomAccess = 16;
constexpr int hevcCleanRandomAccess = 21;

bool contains(const std::vector<int>& types, int type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

KeyFrameProbe::KeyFrameProbe(Bitstream kind, std::span<const std::uint8_t> extraData)
    : m_kind(kind) {
    // Length-prefixed NAL units: an avcC or hvcC record gives the size of the prefix.
    if (kind == Bitstream::H264 && extraData.size() >= 7 && extraData[0] == 1)
        m_nalLengthSize = (extraData[4] & 3) + 1;
    if (kind == Bitstream::Hevc && extraData.size() >= 23 && extraData[0] == 1)
        m_nalLengthSize = (extraData[21] & 3) + 1;
    if (kind == Bitstream::Mpeg4Part2)
        readVolHeader(extraData);
}

bool KeyFrameProbe::mayBeDroppedFrame(std::size_t bytes) const {
    return m_kind == Bitstream::Mpeg4Part2 && bytes <= maxNotCodedBytes;
}

void KeyFrameProbe::readStreamHeaders(std::span<const std::uint8_t> chunk) {
    if (m_kind == Bitstream::Mpeg4Part2)
        readVolHeader(chunk);
}

void KeyFrameProbe::readVolHeader(std::span<const std::uint8_t> data) {
    if (m_timeIncrementBits != 0)
        return;
    const auto vops = vopStarts(data);
    const auto headers = data.first(vops.empty() ? data.size() : vops.front());
    const auto vols = startCodes(headers, [](std::uint8_t code) { return (code & 0xF0) == 0x20; });
    if (vols.empty())
        return;
    m_timeResolution = volTimeResolution(headers, vols.front());
    if (m_timeResolution == 0)
        return;
    // vop_time_increment takes as many bits as the largest tick count needs.
    m_timeIncrementBits = 1;
    while ((1u << m_timeIncrementBits) < m_timeResolution)
        ++m_timeIncrementBits;
}

std::optional<bool> KeyFrameProbe::notCoded(std::span<const std::uint8_t> chunk) const {
    const auto vops = vopStarts(chunk);
    if (vops.empty())
        return false;
    for (const std::size_t at : vops) {
        BitReader bits(chunk, at + 4);
        bits.read(2);          // vop_coding_type
        while (bits.read(1)) { // modulo_time_base: a 1 for each second gone by, then a 0
            if (bits.overrun())
                return std::nullopt;
        }
        if (!bits.read(1)) // marker
            return std::nullopt;
        bits.read(m_timeIncrementBits); // vop_time_increment
        if (!bits.read(1))              // marker
            return std::nullopt;
        const bool coded = bits.read(1) != 0;
        if (bits.overrun())
            return std::nullopt;
        if (coded)
            return false;
    }
    return true;
}

std::optional<bool> KeyFrameProbe::isDroppedFrame(std::span<const std::uint8_t> chunk,
                                                  const ChunkSource& chunkBefore) const {
    if (m_kind != Bitstream::Mpeg4Part2 || m_timeIncrementBits == 0)
        return std::nullopt;
    const auto notCodedVops = notCoded(chunk);
    if (!notCodedVops || !*notCodedVops)
        return notCodedVops;
    // A placeholder follows its packed chunk across the B-VOP chunks of the same run only.
    for (int i = 1; i <= maxBframeRun; ++i) {
        const auto before = chunkBefore(i);
        if (!before)
            return true;
        const auto vops = mpeg4Vops(*before);
        if (vops.size() >= 2)
            return false;
        if (vops.size() != 1 || vops.front() != PictureType::Bidirectional)
            return true;
    }
    return true;
}

std::vector<PictureType> KeyFrameProbe::mpeg4Vops(std::span<const std::uint8_t> chunk) {
    std::vector<PictureType> vops;
    for (const std::size_t at : vopStarts(chunk)) {
        if (at + 4 < chunk.size())
            vops.push_back(vopType(chunk[at + 4]));
    }
    return vops;
}

template <typename Visit>
bool KeyFrameProbe::visitNals(std::span<const std::uint8_t> chunk, int lengthSize, Visit visit) {
    if (lengthSize > 0) {
        const auto prefix = static_cast<std::size_t>(lengthSize);
        std::size_t at = 0;
        while (at + prefix < chunk.size()) {
            std::size_t length = 0;
            for (std::size_t i = 0; i < prefix; ++i)
                length = length << 8 | chunk[at + i];
            at += prefix;
            if (length == 0 || length > chunk.size() - at)
                break;
            if (visit(chunk[at]))
                return true;
            at += length;
        }
        return false;
    }
    for (std::size_t i = 0; i + 3 < chunk.size(); ++i) {
        if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1) {
            if (visit(chunk[i + 3]))
                return true;
            i += 3;
        }
    }
    return false;
}

std::optional<PictureType> KeyFrameProbe::firstVop(std::span<const std::uint8_t> chunk) {
    const auto at = startCodes(
        chunk, [](std::uint8_t code) { return code == vopStartCode; }, 1);
    if (at.empty() || at.front() + 4 >= chunk.size())
        return std::nullopt;
    return vopType(chunk[at.front() + 4]);
}

std::vector<std::uint8_t> KeyFrameProbe::nalHeaders(std::span<const std::uint8_t> chunk) const {
    std::vector<std::uint8_t> headers;
    visitNals(chunk, m_nalLengthSize, [&](std::uint8_t header) {
        headers.push_back(header);
        return false;
    });
    return headers;
}

bool KeyFrameProbe::carriesPicture(std::span<const std::uint8_t> chunk) const {
    switch (m_kind) {
    case Bitstream::Plain:
        return true;
    case Bitstream::Mpeg4Part2:
        return firstVop(chunk).has_value();
    case Bitstream::H264:
    case Bitstream::Hevc: {
        // Coded slices: H.264's NAL types 1 to 5, H.265's 0 to 31.
        const auto slice = [kind = m_kind](std::uint8_t header) {
            const int type = nalType(kind, header);
            return kind == Bitstream::Hevc ? type <= 31 && (header & 0x80) == 0
                                           : type >= 1 && type <= 5;
        };
        // A writer may frame the units otherwise than the stream's configuration says.
        return visitNals(chunk, m_nalLengthSize, slice) ||
               (m_nalLengthSize > 0 && visitNals(chunk, 0, slice));
    }
    }
    return true;
}

std::optional<KeyFrameProbe::VopTime>
KeyFrameProbe::firstVopTime(std::span<const std::uint8_t> chunk) const {
    if (m_kind != Bitstream::Mpeg4Part2 || m_timeIncrementBits == 0)
        return std::nullopt;
    const auto vops = startCodes(
        chunk, [](std::uint8_t code) { return code == vopStartCode; }, 1);
    if (vops.empty())
        return std::nullopt;
    BitReader bits(chunk, vops.front() + 4);
    VopTime time;
    time.type = vopType(static_cast<std::uint8_t>(bits.read(2) << 6));
    while (bits.read(1)) { // modulo_time_base
        if (bits.overrun())
            return std::nullopt;
        ++time.seconds;
    }
    if (!bits.read(1)) // marker
        return std::nullopt;
    time.increment = bits.read(m_timeIncrementBits);
    if (!bits.read(1) || bits.overrun()) // marker
        return std::nullopt;
    return time;
}

std::vector<int> KeyFrameProbe::nalTypes(std::span<const std::uint8_t> chunk) const {
    std::vector<int> types;
    for (const std::uint8_t header : nalHeaders(chunk))
        types.push_back(nalType(m_kind, header));
    return types;
}

std::optional<bool> KeyFrameProbe::isKeyFrame(std::span<const std::uint8_t> chunk) const {
    switch (m_kind) {
    case Bitstream::Mpeg4Part2: {
        const auto vops = mpeg4Vops(chunk);
        if (vops.empty())
            return false; // a header-only chunk or a placeholder shows no picture of its own
        return vops.front() == PictureType::Intra;
    }
    case Bitstream::H264: {
        const auto types = nalTypes(chunk);
        if (types.empty())
            return std::nullopt;
        return contains(types, h264Idr);
    }
    case Bitstream::Hevc: {
        const auto types = nalTypes(chunk);
        if (types.empty())
            return std::nullopt;
        return std::any_of(types.begin(), types.end(), [](int t) {
            return t >= hevcFirstRandomAccess && t <= hevcCleanRandomAccess;
        });
    }
    case Bitstream::Plain:
        break;
    }
    return std::nullopt;
}

std::optional<int> KeyFrameProbe::leadingPictures(std::span<const std::uint8_t> keyChunk,
                                                  const ChunkSource& chunkAfter) const {
    switch (m_kind) {
    case Bitstream::Plain:
        return 0;
    case Bitstream::H264: {
        if (contains(nalTypes(keyChunk), h264Idr))
            return 0; // an IDR picture closes its GOP
        return std::nullopt;
    }
    case Bitstream::Hevc: {
        // Decoding that starts at a clean random access picture skips the leading pictures that
        // need the GOP before, which a decoding from the start shows; the leading pictures of
        // IDR pictures decode on their own, and those of broken links are never shown.
        const auto types = nalTypes(keyChunk);
        if (types.empty() || contains(types, hevcCleanRandomAccess))
            return std::nullopt;
        return 0;
    }
    case Bitstream::Mpeg4Part2: {
        const auto vops = mpeg4Vops(keyChunk);
        int leading = static_cast<int>(
            std::count(vops.begin() + (vops.empty() ? 0 : 1), vops.end(),
                       PictureType::Bidirectional)); // packed: I-VOP and the B-VOPs before it
        for (int i = 1; leading < maxBframeRun; ++i) {
            const auto next = chunkAfter(i);
            if (!next)
                break;
            const auto nextVops = mpeg4Vops(*next);
            if (nextVops.empty())
                return std::nullopt; // its picture lost: a leading one, or the next reference
            if (nextVops.front() != PictureType::Bidirectional)
                break;
            ++leading;
        }
        return leading;
    }
    }
    return std::nullopt;
}

} // namespace vfw::decode
