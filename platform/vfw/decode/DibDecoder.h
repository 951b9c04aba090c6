// SPDX-License-Identifier: GPL-3.0-or-later
// Uncompressed DIBs: 1-, 4- and 8-bit palettized, 16-bit (5-5-5 or bit fields), 24-bit, 32-bit
// (BGRX or bit fields), and 8-bit grey FourCCs; stored bottom-up or top-down.
#pragma once

#include "platform/vfw/decode/Decoder.h"
#include "platform/win/DibLayout.h"
#include "platform/win/DibView.h"

#include <array>
#include <memory>
#include <optional>

namespace vfw::decode {

class ChunkSpares;

// A chunk the reader hands over (sendTaking) becomes a picture as it was read, converted into the
// output's layout only as the reader renders it, rather than converted into memory of its own and
// copied from there; the chunks of earlier pictures go back to the reader for the next reads.
class DibDecoder final : public Decoder {
public:
    explicit DibDecoder(const OutputFormat& output);

    // True when this decoder reads `header`'s layout.
    static bool handles(const BITMAPINFOHEADER& header);

    bool intraOnly() const override { return true; }
    void reset() override {}
    bool send(LONG pos, std::span<const std::uint8_t> chunk, std::span<const std::uint8_t> format,
              std::vector<DecodedPicture>& out) override;
    bool sendTaking(LONG pos, std::vector<std::uint8_t>& chunk,
                    std::span<const std::uint8_t> format,
                    std::vector<DecodedPicture>& out) override;
    bool drain(std::vector<DecodedPicture>&) override { return false; }
    void keepSpares(std::size_t) override;
    void releaseSpares() override;

private:
    // The pixels of `chunk` in `format`; nothing when this decoder does not read them at the
    // output's size.
    std::optional<win::DibView> source(std::span<const std::uint8_t> chunk,
                                       std::span<const std::uint8_t> format) const;

    OutputFormat m_output;
    const std::array<RGBQUAD, 256> m_grey = win::greyColorTable();
    const std::shared_ptr<ChunkSpares> m_spares;
    // The pictures' memory, given back as the cache lets them go (fresh memory faults once for
    // every page).
    const std::shared_ptr<PictureMemory> m_memory = std::make_shared<PictureMemory>();
};

// Writes the pixels of `source` into `bits` in `output`'s layout (its row order; colour indices at
// 8 bits, colours at 24 and 32), with the rows' padding cleared.
void writeOutput(const win::DibView& source, const OutputFormat& output, std::uint8_t* bits);

} // namespace vfw::decode
