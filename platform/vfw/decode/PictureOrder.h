// SPDX-License-Identifier: GPL-3.0-or-later
// Where H.264 pictures are shown and which ones no other picture refers to, from their slice
// headers: libavcodec's parser gives each picture's order count, the NAL header its nal_ref_idc.
// A stretch from an IDR picture up to the next is shown in the order of its counts: nothing
// decoded before an IDR picture is shown after it. Used from one thread at a time.
#pragma once

#include "platform/vfw/decode/KeyFrameProbe.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vfw::decode {

class PictureOrder {
public:
    // `extraData`: the stream's avcC record or parameter sets out of band, empty when the
    // bitstream carries its own.
    explicit PictureOrder(std::span<const std::uint8_t> extraData);

    struct Shown {
        // Its place among the stretch's pictures in display order, from 0; -1 for a chunk that
        // holds no picture, or a slice whose header is cut short (its data lost), whose place
        // stays empty.
        int rank = 0;
        bool reference = true;
    };

    // The pictures of the stretch that starts at an IDR chunk, one for each chunk in decode
    // order up to the next IDR chunk or the end. `chunk(i)` gives the stretch's ith non-empty
    // chunk (0: the IDR chunk, which may follow on from `headers`), nothing past the stream's end;
    // `headers`: the stream's first chunk, whose parameter sets the stretch may rely on, or
    // empty. Where chunks hold no picture, the places left empty for them are those the other
    // pictures' counts skip, as counts go up by the same step from one picture to the next.
    // Nothing when the stretch is longer than `longest` chunks, does not start with an IDR
    // picture, or has a chunk that is not one whole frame picture, or two that share a count, or
    // chunks without a picture whose places the counts do not tell: then where its pictures are
    // shown is not known.
    std::optional<std::vector<Shown>> stretch(std::span<const std::uint8_t> headers,
                                              const KeyFrameProbe::ChunkSource& chunk,
                                              int longest) const;

private:
    std::vector<std::uint8_t> m_extraData;
    KeyFrameProbe m_probe;
};

} // namespace vfw::decode
