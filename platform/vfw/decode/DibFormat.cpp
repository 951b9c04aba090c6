/*
 * Reads a raw stream format block and classifies its compression. The functions that take the
 * block go through readHeader first, which copies the header out, repairs biSize and bounds the
 * dimensions. That is why colorTable can offset by biSize without leaving the block.
 */
#include "platform/vfw/decode/DibFormat.h"

#include <algorithm>
#include <cstring>

namespace vfw::decode {

std::optional<BITMAPINFOHEADER> readHeader(std::span<const std::uint8_t> format) {
    BITMAPINFOHEADER h{};
    if (format.size() < sizeof h)
        return std::nullopt;
    std::memcpy(&h, format.data(), sizeof h);
    // Without this, a biSize larger than the block would make the subtraction in colorTable wrap
    // round.
    if (h.biSize < sizeof h || h.biSize > format.size())
        h.biSize = sizeof h; // writers get biSize wrong; the fields themselves are what counts
    // Widened to 64 bits because negating the smallest LONG would overflow.
    const std::int64_t height = h.biHeight;
    if (h.biWidth <= 0 || h.biWidth > maxFrameDimension || height == 0 ||
        (height < 0 ? -height : height) > maxFrameDimension)
        return std::nullopt;
    return h;
}

std::vector<RGBQUAD> colorTable(std::span<const std::uint8_t> format) {
    const auto h = readHeader(format);
    // With bit fields, the masks follow the fixed fields, not colours.
    if (!h || h->biCompression == BI_BITFIELDS)
        return {};
    // Zero colours used means a full table for the depth, such as 16 entries at 4 bits. An 8-bit
    // format of 104 bytes with a 40-byte header asks for 256 entries, but the remaining 64 bytes
    // hold only 16, so 16 are returned.
    std::size_t count = h->biClrUsed;
    if (count == 0 && h->biBitCount <= 8)
        count = std::size_t{1} << h->biBitCount;
    count = std::min<std::size_t>(count, 256);
    const std::size_t available = (format.size() - h->biSize) / sizeof(RGBQUAD);
    count = std::min(count, available);
    std::vector<RGBQUAD> table(count);
    if (count)
        std::memcpy(table.data(), format.data() + h->biSize, count * sizeof(RGBQUAD));
    return table;
}

std::span<const std::uint8_t> extraData(std::span<const std::uint8_t> format) {
    // Writers count the extra data in biSize or not; it starts after the fixed fields either way.
    if (!readHeader(format))
        return {};
    return format.subspan(sizeof(BITMAPINFOHEADER));
}

std::optional<std::array<DWORD, 3>> bitFieldMasks(std::span<const std::uint8_t> format) {
    const auto h = readHeader(format);
    if (!h || h->biCompression != BI_BITFIELDS)
        return std::nullopt;
    // A V4 or V5 header carries the masks right after the fields of BITMAPINFOHEADER.
    const std::size_t at = sizeof(BITMAPINFOHEADER);
    if (format.size() < at + 12)
        return std::nullopt;
    std::array<DWORD, 3> masks{};
    std::memcpy(masks.data(), format.data() + at, 12);
    return masks;
}

bool isGreyFourcc(DWORD compression) {
    return compression == mmioFOURCC('Y', '8', '0', '0') ||
           compression == mmioFOURCC('Y', '8', ' ', ' ') ||
           compression == mmioFOURCC('G', 'R', 'E', 'Y');
}

bool isPalettized(const BITMAPINFOHEADER& h) {
    // RLE counts as palettized whatever its bit count says.
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4)
        return true;
    return h.biCompression == BI_RGB && h.biBitCount >= 1 && h.biBitCount <= 8;
}

} // namespace vfw::decode
