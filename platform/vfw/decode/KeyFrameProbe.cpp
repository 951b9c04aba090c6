#include "platform/vfw/decode/KeyFrameProbe.h"

#include <algorithm>

namespace vfw::decode {

namespace {

// Leading B-frames of one key frame: a handful at most; the cap bounds the chunks read.
constexpr int maxLeadingPictures = 16;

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

} // namespace

KeyFrameProbe::KeyFrameProbe(Bitstream kind, std::span<const std::uint8_t> extraData)
    : m_kind(kind) {
    if (kind == Bitstream::H264 && extraData.size() >= 7 && extraData[0] == 1)
        m_nalLengthSize = (extraData[4] & 3) + 1;
}

std::vector<PictureType> KeyFrameProbe::mpeg4Vops(std::span<const std::uint8_t> chunk) {
    std::vector<PictureType> vops;
    for (std::size_t i = 0; i + 4 < chunk.size(); ++i) {
        if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1 && chunk[i + 3] == 0xB6) {
            vops.push_back(vopType(chunk[i + 4]));
            i += 4;
        }
    }
    return vops;
}

std::vector<int> KeyFrameProbe::h264NalTypes(std::span<const std::uint8_t> chunk) const {
    std::vector<int> types;
    if (m_nalLengthSize > 0) {
        std::size_t at = 0;
        while (at + static_cast<std::size_t>(m_nalLengthSize) < chunk.size()) {
            std::size_t length = 0;
            for (int i = 0; i < m_nalLengthSize; ++i)
                length = length << 8 | chunk[at + static_cast<std::size_t>(i)];
            at += static_cast<std::size_t>(m_nalLengthSize);
            if (length == 0 || length > chunk.size() - at)
                break;
            types.push_back(chunk[at] & 0x1F);
            at += length;
        }
        return types;
    }
    for (std::size_t i = 0; i + 3 < chunk.size(); ++i) {
        if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1) {
            types.push_back(chunk[i + 3] & 0x1F);
            i += 3;
        }
    }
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
        const auto types = h264NalTypes(chunk);
        if (types.empty())
            return std::nullopt;
        return std::find(types.begin(), types.end(), 5) != types.end();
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
        const auto types = h264NalTypes(keyChunk);
        if (std::find(types.begin(), types.end(), 5) != types.end())
            return 0; // an IDR picture closes its GOP
        return std::nullopt;
    }
    case Bitstream::Mpeg4Part2: {
        const auto vops = mpeg4Vops(keyChunk);
        int leading = static_cast<int>(
            std::count(vops.begin() + (vops.empty() ? 0 : 1), vops.end(),
                       PictureType::Bidirectional)); // packed: I-VOP and the B-VOPs before it
        for (int i = 1; leading < maxLeadingPictures; ++i) {
            const auto next = chunkAfter(i);
            if (!next)
                break;
            const auto nextVops = mpeg4Vops(*next);
            if (nextVops.empty() || nextVops.front() != PictureType::Bidirectional)
                break;
            ++leading;
        }
        return leading;
    }
    }
    return std::nullopt;
}

} // namespace vfw::decode
