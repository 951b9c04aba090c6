#include "platform/vfw/decode/DibDecoder.h"

#include "platform/vfw/decode/DibFormat.h"

#include <array>
#include <bit>
#include <cstring>

namespace vfw::decode {

namespace {

// A masked channel scaled to 8 bits by repeating its bits, as converters of 5- and 6-bit channels
// do: through a table for channels of up to 8 bits.
class Channel {
public:
    explicit Channel(DWORD mask) {
        if (mask == 0)
            return;
        m_shift = std::countr_zero(mask);
        m_width = std::popcount(mask >> m_shift);
        m_mask = m_width >= 32 ? ~DWORD{0} : (DWORD{1} << m_width) - 1;
        if (m_width > 8)
            return;
        for (DWORD v = 0; v <= m_mask; ++v) {
            int at = 8 - m_width;
            DWORD result = v << at;
            while (at > 0) {
                at -= m_width;
                result |= at >= 0 ? v << at : v >> -at;
            }
            m_table[v] = static_cast<std::uint8_t>(result);
        }
    }

    std::uint8_t operator()(DWORD pixel) const {
        const DWORD v = (pixel >> m_shift) & m_mask;
        return m_width > 8 ? static_cast<std::uint8_t>(v >> (m_width - 8)) : m_table[v];
    }

private:
    int m_shift = 0;
    int m_width = 0;
    DWORD m_mask = 0;
    std::array<std::uint8_t, 256> m_table{};
};

// The colours of a colour table as the output writes them, black past its end.
std::array<RGBQUAD, 256> paletteOf(const std::vector<RGBQUAD>& table) {
    std::array<RGBQUAD, 256> palette{};
    for (std::size_t i = 0; i < table.size() && i < palette.size(); ++i)
        palette[i] = {table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed, 0xFF};
    for (std::size_t i = table.size(); i < palette.size(); ++i)
        palette[i] = {0, 0, 0, 0xFF};
    return palette;
}

// One row of 1-, 4- or 8-bit indices as 8-bit ones.
void unpackIndices(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, WORD bitCount) {
    switch (bitCount) {
    case 8:
        std::memcpy(dst, src, width);
        return;
    case 4:
        for (std::size_t x = 0; x < width; ++x)
            dst[x] = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
        return;
    default:
        for (std::size_t x = 0; x < width; ++x)
            dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        return;
    }
}

// One row of 8-bit indices as the colours of `palette`, `pixelBytes` (3 or 4) each.
void lookUp(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, int pixelBytes,
            const std::array<RGBQUAD, 256>& palette) {
    if (pixelBytes == 4) {
        for (std::size_t x = 0; x < width; ++x)
            std::memcpy(dst + 4 * x, &palette[src[x]], 4);
        return;
    }
    for (std::size_t x = 0; x < width; ++x)
        std::memcpy(dst + 3 * x, &palette[src[x]], 3);
}

} // namespace

DibPicture::DibPicture(std::shared_ptr<PictureMemory> memory, std::size_t size)
    : m_memory(std::move(memory))
    , m_size(size)
    , m_rows(m_memory->take(size)) {}

DibPicture::~DibPicture() {
    m_memory->giveBack(std::move(m_rows), m_size);
}

bool DibPicture::render(std::uint8_t* bits, bool) const {
    std::memcpy(bits, m_rows.get(), m_size);
    return true;
}

bool DibDecoder::handles(const BITMAPINFOHEADER& h) {
    if (isGreyFourcc(h.biCompression))
        return true;
    if (h.biCompression == BI_RGB)
        return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
               h.biBitCount == 24 || h.biBitCount == 32;
    if (h.biCompression == BI_BITFIELDS)
        return h.biBitCount == 16 || h.biBitCount == 32;
    return false;
}

void writeIndexed(const std::vector<std::uint8_t>& indices, const std::vector<RGBQUAD>& table,
                  const OutputFormat& output, std::uint8_t* bits) {
    const auto width = static_cast<std::size_t>(output.width);
    const auto height = static_cast<std::size_t>(output.height);
    const std::size_t rowBytes = output.rowBytes();
    const int pixelBytes = output.bitCount / 8;
    const auto palette = paletteOf(table);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* src = indices.data() + y * width;
        std::uint8_t* dst = bits + output.rowOffset(height - 1 - y);
        if (pixelBytes == 1)
            std::memcpy(dst, src, width);
        else
            lookUp(src, dst, width, pixelBytes, palette);
        const std::size_t used = width * static_cast<std::size_t>(pixelBytes);
        std::memset(dst + used, 0, rowBytes - used);
    }
}

bool DibDecoder::send(LONG pos, std::span<const std::uint8_t> chunk,
                      std::span<const std::uint8_t> format, std::vector<DecodedPicture>& out) {
    const auto h = readHeader(format);
    if (!h || !handles(*h) || h->biWidth != m_output.width)
        return false;
    const LONG height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    if (height != m_output.height)
        return false;
    const bool grey = isGreyFourcc(h->biCompression);
    const WORD bitCount = grey ? 8 : h->biBitCount;
    // Grey FourCCs are stored top-down whatever the sign of the height; RGB DIBs are top-down
    // only with a negative height. biSizeImage is not trusted: writers get it wrong.
    const bool topDown = grey || h->biHeight < 0;
    const std::size_t srcRow = win::dibRowBytes(h->biWidth, bitCount);
    const auto width = static_cast<std::size_t>(h->biWidth);
    const auto rows = static_cast<std::size_t>(height);
    if (chunk.size() < srcRow * rows) {
        // Some writers do not pad grey rows to 32 bits.
        if (!(bitCount == 8 && chunk.size() >= width * rows))
            return false;
    }
    const std::size_t srcStride = chunk.size() >= srcRow * rows ? srcRow : width;
    // Row `y` of the picture, counted from the top.
    const auto sourceRow = [&](std::size_t y) {
        return chunk.data() + (topDown ? y : rows - 1 - y) * srcStride;
    };

    auto picture = std::make_shared<DibPicture>(m_memory, m_output.imageBytes());
    std::uint8_t* bits = picture->rows();
    const std::size_t rowBytes = m_output.rowBytes();
    const int pixelBytes = m_output.bitCount / 8;
    const std::size_t used = width * static_cast<std::size_t>(pixelBytes);
    if (bitCount <= 8) {
        std::array<RGBQUAD, 256> palette{};
        if (pixelBytes > 1) {
            std::vector<RGBQUAD> table;
            if (grey) {
                table.resize(256);
                for (int i = 0; i < 256; ++i)
                    table[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
            } else {
                table = colorTable(format);
            }
            palette = paletteOf(table);
            if (bitCount < 8)
                m_indices.resize(width);
        }
        for (std::size_t y = 0; y < rows; ++y) {
            std::uint8_t* dst = bits + m_output.rowOffset(y);
            if (pixelBytes == 1) {
                unpackIndices(sourceRow(y), dst, width, bitCount);
            } else if (bitCount == 8) {
                lookUp(sourceRow(y), dst, width, pixelBytes, palette);
            } else {
                unpackIndices(sourceRow(y), m_indices.data(), width, bitCount);
                lookUp(m_indices.data(), dst, width, pixelBytes, palette);
            }
            std::memset(dst + used, 0, rowBytes - used);
        }
    } else if (bitCount == 24) {
        for (std::size_t y = 0; y < rows; ++y) {
            const std::uint8_t* src = sourceRow(y);
            std::uint8_t* dst = bits + m_output.rowOffset(y);
            if (pixelBytes == 3) {
                std::memcpy(dst, src, width * 3);
            } else {
                for (std::size_t x = 0; x < width; ++x) {
                    std::memcpy(dst + 4 * x, src + 3 * x, 3);
                    dst[4 * x + 3] = 0xFF;
                }
            }
            std::memset(dst + used, 0, rowBytes - used);
        }
    } else if (bitCount == 32 && h->biCompression == BI_RGB) {
        for (std::size_t y = 0; y < rows; ++y) {
            const std::uint8_t* src = sourceRow(y);
            std::uint8_t* dst = bits + m_output.rowOffset(y);
            for (std::size_t x = 0; x < width; ++x) {
                std::memcpy(dst + static_cast<std::size_t>(pixelBytes) * x, src + 4 * x, 3);
                if (pixelBytes == 4)
                    dst[4 * x + 3] = 0xFF;
            }
            std::memset(dst + used, 0, rowBytes - used);
        }
    } else {
        std::array<DWORD, 3> masks = bitCount == 16 ? std::array<DWORD, 3>{0x7C00, 0x03E0, 0x001F}
                                                    : std::array<DWORD, 3>{0xFF0000, 0xFF00, 0xFF};
        if (h->biCompression == BI_BITFIELDS) {
            const auto m = bitFieldMasks(format);
            if (!m)
                return false;
            masks = *m;
        }
        const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
        for (std::size_t y = 0; y < rows; ++y) {
            const std::uint8_t* src = sourceRow(y);
            std::uint8_t* dst = bits + m_output.rowOffset(y);
            for (std::size_t x = 0; x < width; ++x, dst += pixelBytes) {
                DWORD pixel = 0;
                if (bitCount == 16)
                    pixel = DWORD(src[x * 2]) | DWORD(src[x * 2 + 1]) << 8;
                else
                    std::memcpy(&pixel, src + x * 4, 4);
                dst[0] = blue(pixel);
                dst[1] = green(pixel);
                dst[2] = red(pixel);
                if (pixelBytes == 4)
                    dst[3] = 0xFF;
            }
            std::memset(dst, 0, rowBytes - used);
        }
    }
    out.push_back({pos, std::move(picture)});
    return true;
}

} // namespace vfw::decode
