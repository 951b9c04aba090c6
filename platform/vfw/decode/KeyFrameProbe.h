// What a chunk's bitstream says about itself, where the index's key-frame flags cannot be
// trusted: MPEG-4 Part 2 VOP types (packed B-frames included) and H.264 IDR pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vfw::decode {

enum class Bitstream {
    Plain, // no reordering; the index's flags are the truth
    Mpeg4Part2,
    H264,
};

enum class PictureType { Intra, Predicted, Bidirectional, Sprite };

class KeyFrameProbe {
public:
    // `extraData` is the codec's out-of-band configuration (an avcC record for length-prefixed
    // H.264), empty when the bitstream carries its own.
    KeyFrameProbe(Bitstream kind, std::span<const std::uint8_t> extraData);

    // True when decoding can start at this chunk; nothing when the bitstream does not say.
    std::optional<bool> isKeyFrame(std::span<const std::uint8_t> chunk) const;

    // How many pictures that follow the key chunk in decode order are shown before it (the
    // leading B-frames of an open GOP); they need the previous GOP. `chunkAfter(i)` gives the
    // ith chunk after the key chunk, nothing past the end. Nothing when it cannot be known.
    using ChunkSource = std::function<std::optional<std::vector<std::uint8_t>>(int)>;
    std::optional<int> leadingPictures(std::span<const std::uint8_t> keyChunk,
                                       const ChunkSource& chunkAfter) const;

    // The VOP types of an MPEG-4 Part 2 chunk in order (two for a packed P+B chunk).
    static std::vector<PictureType> mpeg4Vops(std::span<const std::uint8_t> chunk);

private:
    // The NAL unit types of an H.264 chunk.
    std::vector<int> h264NalTypes(std::span<const std::uint8_t> chunk) const;

    Bitstream m_kind;
    int m_nalLengthSize = 0; // 0: Annex B start codes
};

} // namespace vfw::decode
