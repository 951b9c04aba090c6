// SPDX-License-Identifier: GPL-3.0-or-later
// RLE8 and RLE4 DIBs. A frame paints over the previous picture: pixels that a frame skips (with a
// delta or an early end) keep their value, so a run starts at a key frame.
#pragma once

#include "platform/vfw/decode/Decoder.h"

namespace vfw::decode {

class RleDecoder final : public Decoder {
public:
    explicit RleDecoder(const OutputFormat& output);

    bool intraOnly() const override { return false; }
    void reset() override;
    bool send(LONG pos, std::span<const std::uint8_t> chunk, std::span<const std::uint8_t> format,
              std::vector<DecodedPicture>& out) override;
    bool drain(std::vector<DecodedPicture>&) override { return false; }

private:
    void decode(std::span<const std::uint8_t> chunk, bool fourBit);

    OutputFormat m_output;
    std::vector<std::uint8_t> m_indices; // width bytes per row, bottom row first
    const std::shared_ptr<PictureMemory> m_memory = std::make_shared<PictureMemory>();
};

} // namespace vfw::decode
