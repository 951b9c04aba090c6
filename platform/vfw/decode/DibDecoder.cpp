#include "platform/vfw/decode/DibDecoder.h"

#include "platform/vfw/decode/DibFormat.h"

#include <bit>
#include <cstring>

namespace vfw::decode {

namespace {

// Scales a masked channel value to 8 bits by repeating its bits, as converters of 5- and 6-bit
// channels do.
struct Channel {
    int shift = 0;
    int width = 0;

    explicit Channel(DWORD mask) {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        width = std::popcount(mask >> shift);
    }

    std::uint8_t operator()(DWORD pixel) const {
        if (width == 0)
            return 0;
        const DWORD v = (pixel >> shift) & ((width >= 32 ? 0 : (1u << width)) - 1);
        if (width >= 8)
            return static_cast<std::uint8_t>(v >> (width - 8));
        int at = 8 - width;
        DWORD result = v << at;
        while (at > 0) {
            at -= width;
            result |= at >= 0 ? v << at : v >> -at;
        }
        return static_cast<std::uint8_t>(result);
    }
};

} // namespace

bool DibPicture::render(std::uint8_t* bits, bool) const {
    std::memcpy(bits, m_bits.data(), m_bits.size());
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
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* src = indices.data() + y * width;
        std::uint8_t* dst = bits + output.rowOffset(height - 1 - y);
        if (output.bitCount == 8) {
            std::memcpy(dst, src, width);
            std::memset(dst + width, 0, rowBytes - width);
            continue;
        }
        for (std::size_t x = 0; x < width; ++x, dst += pixelBytes) {
            const RGBQUAD c = src[x] < table.size() ? table[src[x]] : RGBQUAD{0, 0, 0, 0};
            dst[0] = c.rgbBlue;
            dst[1] = c.rgbGreen;
            dst[2] = c.rgbRed;
            if (pixelBytes == 4)
                dst[3] = 0xFF;
        }
        std::memset(dst, 0, rowBytes - width * static_cast<std::size_t>(pixelBytes));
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
    if (chunk.size() < srcRow * static_cast<std::size_t>(height)) {
        // Some writers do not pad grey rows to 32 bits.
        if (!(bitCount == 8 && chunk.size() >= width * static_cast<std::size_t>(height)))
            return false;
    }
    const std::size_t srcStride =
        chunk.size() >= srcRow * static_cast<std::size_t>(height) ? srcRow : width;
    auto sourceRow = [&](LONG y) { // y counts from the bottom
        const LONG stored = topDown ? height - 1 - y : y;
        return chunk.data() + static_cast<std::size_t>(stored) * srcStride;
    };

    // The last picture's memory once nobody else holds that picture (a frame in fresh memory
    // faults once per page); every path below writes the same bytes of it, padding left zero.
    std::vector<std::uint8_t> bits;
    if (m_last && m_last.use_count() == 1)
        bits = m_last->takeBits();
    m_last.reset();
    bits.resize(m_output.imageBytes());
    if (bitCount <= 8) {
        std::vector<std::uint8_t> indices(width * static_cast<std::size_t>(height));
        for (LONG y = 0; y < height; ++y) {
            const std::uint8_t* src = sourceRow(y);
            std::uint8_t* dst = indices.data() + static_cast<std::size_t>(y) * width;
            const int perByte = 8 / bitCount;
            const int mask = (1 << bitCount) - 1;
            for (std::size_t x = 0; x < width; ++x) {
                const int shift = 8 - bitCount * (1 + static_cast<int>(x % perByte));
                dst[x] = static_cast<std::uint8_t>((src[x / perByte] >> shift) & mask);
            }
        }
        std::vector<RGBQUAD> table;
        if (grey) {
            table.resize(256);
            for (int i = 0; i < 256; ++i)
                table[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        } else {
            table = colorTable(format);
        }
        writeIndexed(indices, table, m_output, bits.data());
    } else {
        const int pixelBytes = m_output.bitCount / 8;
        std::array<DWORD, 3> masks = bitCount == 16 ? std::array<DWORD, 3>{0x7C00, 0x03E0, 0x001F}
                                                    : std::array<DWORD, 3>{0xFF0000, 0xFF00, 0xFF};
        if (h->biCompression == BI_BITFIELDS) {
            const auto m = bitFieldMasks(format);
            if (!m)
                return false;
            masks = *m;
        }
        const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
        for (LONG y = 0; y < height; ++y) {
            const std::uint8_t* src = sourceRow(y);
            std::uint8_t* dst =
                bits.data() + m_output.rowOffset(static_cast<std::size_t>(height - 1 - y));
            if (bitCount == 24 && pixelBytes == 3) {
                std::memcpy(dst, src, width * 3);
                continue;
            }
            for (std::size_t x = 0; x < width; ++x, dst += pixelBytes) {
                if (bitCount == 24) {
                    dst[0] = src[x * 3];
                    dst[1] = src[x * 3 + 1];
                    dst[2] = src[x * 3 + 2];
                } else {
                    DWORD pixel = 0;
                    if (bitCount == 16)
                        pixel = DWORD(src[x * 2]) | DWORD(src[x * 2 + 1]) << 8;
                    else
                        std::memcpy(&pixel, src + x * 4, 4);
                    dst[0] = blue(pixel);
                    dst[1] = green(pixel);
                    dst[2] = red(pixel);
                }
                if (pixelBytes == 4)
                    dst[3] = 0xFF;
            }
        }
    }
    m_last = std::make_shared<DibPicture>(std::move(bits));
    out.push_back({pos, m_last});
    return true;
}

} // namespace vfw::decode
