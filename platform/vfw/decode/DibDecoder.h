// Uncompressed DIBs: 1-, 4- and 8-bit palettized, 16-bit (5-5-5 or bit fields), 24-bit, 32-bit
// (BGRX or bit fields), and 8-bit grey FourCCs; stored bottom-up or top-down.
#pragma once

#include "platform/vfw/decode/Decoder.h"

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
    std::vector<std::uint8_t> m_indices; // a row of 1- or 4-bit indices unpacked
};

// Writes rows of 8-bit indices as the output's pixels: copied for 8-bit output, looked up in
// `table` for 24- and 32-bit output. `indices` holds width bytes per row, bottom row first.
void writeIndexed(const std::vector<std::uint8_t>& indices, const std::vector<RGBQUAD>& table,
                  const OutputFormat& output, std::uint8_t* bits);

} // namespace vfw::decode
