// SPDX-License-Identifier: GPL-3.0-or-later
// Uncompressed DIBs: 1-, 4- and 8-bit palettized, 16-bit (5-5-5 or bit fields), 24-bit, 32-bit
// (BGRX or bit fields), and 8-bit grey FourCCs; stored bottom-up or top-down.
#pragma once

#include "platform/vfw/decode/Decoder.h"
#include "platform/win/DibView.h"

#include <memory>

namespace vfw::decode {

class DibDecoder final : public Decoder {
public:
    explicit DibDecoder(const OutputFormat& output)
        : m_output(output) {}

    // True when this decoder reads `header`'s layout.
    static bool handles(const BITMAPINFOHEADER& header);

    bool intraOnly() const override { return true; }
    void reset() override {}
    bool send(LONG pos, std::span<const std::uint8_t> chunk, std::span<const std::uint8_t> format,
              std::vector<DecodedPicture>& out) override;
    void drain(std::vector<DecodedPicture>&) override {}

private:
    OutputFormat m_output;
    // The pictures' memory, given back as the cache lets them go (fresh memory faults once for
    // every page).
    const std::shared_ptr<PictureMemory> m_memory = std::make_shared<PictureMemory>();
};

// Writes the pixels of `source` into `bits` in `output`'s layout (its row order; colour indices at
// 8 bits, colours at 24 and 32), with the rows' padding cleared.
void writeOutput(const win::DibView& source, const OutputFormat& output, std::uint8_t* bits);

} // namespace vfw::decode
