// SPDX-License-Identifier: GPL-3.0-or-later
// What a chunk's bitstream says about itself, where the index's key-frame flags cannot be
// trusted: MPEG-4 Part 2 VOP types (packed B-frames included), H.264 IDR pictures and H.265
// random-access pictures; and which
// MPEG-4 Part 2 chunks stand for frames the encoder dropped.
#pragma once

#include <cstddef>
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
    Hevc,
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

    // True when a chunk of `bytes` may stand for a dropped frame that only its bitstream tells,
    // and is worth reading for isDroppedFrame; readStreamHeaders should then see the stream's
    // first chunk.
    bool mayBeDroppedFrame(std::size_t bytes) const;

    // Takes the stream's configuration from a chunk that carries it in band, as the first key
    // frame does when the format has no extra data: MPEG-4 Part 2's VOL header. What the extra
    // data said stays.
    void readStreamHeaders(std::span<const std::uint8_t> chunk);

    // True when the chunk shows no picture and stands for a frame the encoder dropped: VfW
    // MPEG-4 encoders write one as a VOP marked not coded. A packed B-frame stream has such a
    // VOP after each packed chunk and the B-VOP chunks that follow it, as the placeholder where
    // the reference is shown, which the unpacking filter consumes: not a dropped frame.
    // `chunkBefore(i)` gives the ith non-empty chunk before this one, nothing before the start.
    // Nothing when the bitstream does not say, or the VOL header that sizes the VOP's time field
    // is unknown.
    std::optional<bool> isDroppedFrame(std::span<const std::uint8_t> chunk,
                                       const ChunkSource& chunkBefore) const;

    // The VOP types of an MPEG-4 Part 2 chunk in order (two for a packed P+B chunk).
    static std::vector<PictureType> mpeg4Vops(std::span<const std::uint8_t> chunk);
    // The type of its first VOP; nothing without one.
    static std::optional<PictureType> firstVop(std::span<const std::uint8_t> chunk);

    // False when the chunk holds no coded picture at all: no slice (H.264, H.265) or VOP
    // (MPEG-4 Part 2) in either framing, as in a chunk whose data was zeroed. True otherwise,
    // also for a bitstream that does not say.
    bool carriesPicture(std::span<const std::uint8_t> chunk) const;

    // MPEG-4 Part 2: the type and the time fields of a chunk's first VOP. `seconds` counts the
    // seconds since the time base of the reference before it (modulo_time_base), `increment` is
    // vop_time_increment. Nothing without a VOP, or while the VOL header is unknown.
    struct VopTime {
        PictureType type = PictureType::Intra;
        unsigned seconds = 0;
        unsigned increment = 0;
    };
    std::optional<VopTime> firstVopTime(std::span<const std::uint8_t> chunk) const;
    // MPEG-4 Part 2: the ticks of vop_time_increment in a second; 0 while the VOL header is
    // unknown.
    unsigned timeResolution() const { return m_timeResolution; }

    // The first byte of each NAL unit of an H.264 or H.265 chunk (its header's type and, for
    // H.264, nal_ref_idc), in order.
    std::vector<std::uint8_t> nalHeaders(std::span<const std::uint8_t> chunk) const;

private:
    // True when every VOP of an MPEG-4 Part 2 chunk is marked not coded (false without VOPs);
    // nothing when a VOP's header is cut short or its marker bits are wrong.
    std::optional<bool> notCoded(std::span<const std::uint8_t> chunk) const;
    void readVolHeader(std::span<const std::uint8_t> data);

    // The NAL unit types of an H.264 or H.265 chunk.
    std::vector<int> nalTypes(std::span<const std::uint8_t> chunk) const;
    // Calls `visit` with the first byte of each NAL unit in order, in the framing `lengthSize`
    // says (0: start codes), until it returns true; true when it did.
    template <typename Visit>
    static bool visitNals(std::span<const std::uint8_t> chunk, int lengthSize, Visit visit);

    Bitstream m_kind;
    int m_nalLengthSize = 0;     // 0: Annex B start codes
    int m_timeIncrementBits = 0; // MPEG-4 Part 2: 0 until a VOL header is seen
    unsigned m_timeResolution = 0;
};

} // namespace vfw::decode
