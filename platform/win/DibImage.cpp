#include "platform/win/DibImage.h"

#include <bit>
#include <cstring>

namespace win {

namespace {

constexpr LONG maxDimension = 16384;

// Expands a masked channel to 8 bits by repeating its top bits.
struct Channel {
    int shift = 0;
    int width = 0;

    explicit Channel(DWORD mask) {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        width = std::popcount(mask >> shift);
    }
    QRgb operator()(DWORD pixel) const {
        if (width == 0)
            return 0;
        const DWORD v = (pixel >> shift) & (width >= 32 ? ~0u : (1u << width) - 1);
        if (width >= 8)
            return v >> (width - 8);
        int at = 8 - width;
        DWORD result = v << at;
        while (at > 0) {
            at -= width;
            result |= at >= 0 ? v << at : v >> -at;
        }
        return result & 0xFF;
    }
};

} // namespace

const RGBQUAD* packedDibColours(const BITMAPINFOHEADER& header) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(&header) +
                                            header.biSize);
}

const void* packedDibBits(const BITMAPINFOHEADER& header) {
    return reinterpret_cast<const std::uint8_t*>(packedDibColours(header)) +
           dibColorCount(header) * sizeof(RGBQUAD);
}

bool convertDib(const BITMAPINFOHEADER& h, const RGBQUAD* colours, const void* bits, QImage& into,
                const QRect& region) {
    const LONG width = h.biWidth;
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!bits || width <= 0 || height <= 0 || width > maxDimension || height > maxDimension)
        return false;
    const WORD depth = h.biBitCount;
    const bool rgb = h.biCompression == BI_RGB && (depth == 1 || depth == 4 || depth == 8 ||
                                                   depth == 16 || depth == 24 || depth == 32);
    const bool fields = h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
    if (!rgb && !fields)
        return false;
    if (depth <= 8 && !colours)
        return false;

    QRgb table[256] = {};
    const std::size_t tableSize = std::min<std::size_t>(dibColorCount(h), 256);
    for (std::size_t i = 0; depth <= 8 && i < tableSize; ++i)
        table[i] = qRgb(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (depth == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (fields)
        std::memcpy(masks, colours, sizeof masks); // the masks stand where a table would
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    if (into.width() != width || into.height() != height || into.format() != QImage::Format_RGB32)
        into = QImage(width, height, QImage::Format_RGB32);
    if (into.isNull())
        return false;
    const QRect area = region.isNull() ? into.rect() : region & into.rect();
    const LONG left = area.left(), right = area.right() + 1;
    const std::size_t stride = dibRowBytes(width, depth);
    const auto* src0 = static_cast<const std::uint8_t*>(bits);
    for (LONG y = area.top(); y <= area.bottom(); ++y) {
        const std::uint8_t* src =
            src0 + static_cast<std::size_t>(h.biHeight < 0 ? y : height - 1 - y) * stride;
        auto* dst = reinterpret_cast<QRgb*>(into.scanLine(y));
        switch (depth) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / depth;
            const int mask = (1 << depth) - 1;
            for (LONG x = left; x < right; ++x) {
                const int shift = 8 - depth * (1 + x % perByte);
                dst[x] = table[(src[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 24: {
            // Blue, green, red in memory is 0x00RRGGBB read as a little-endian word: one
            // unaligned load per pixel, as long as the fourth byte is still inside the row.
            static_assert(std::endian::native == std::endian::little);
            LONG x = left;
            for (const LONG wordsEnd = std::min<LONG>(right, LONG((stride - 4) / 3) + 1);
                 x < wordsEnd; ++x) {
                std::uint32_t p;
                std::memcpy(&p, src + 3 * x, 4);
                dst[x] = 0xFF000000u | (p & 0xFFFFFFu);
            }
            for (; x < right; ++x) {
                const std::uint8_t* p = src + 3 * x;
                dst[x] = 0xFF000000u | QRgb(p[2]) << 16 | QRgb(p[1]) << 8 | p[0];
            }
            break;
        }
        case 16:
            for (LONG x = left; x < right; ++x) {
                const DWORD p = DWORD(src[2 * x]) | DWORD(src[2 * x + 1]) << 8;
                dst[x] = qRgb(int(red(p)), int(green(p)), int(blue(p)));
            }
            break;
        case 32:
            for (LONG x = left; x < right; ++x) {
                DWORD p;
                std::memcpy(&p, src + 4 * x, 4);
                dst[x] = rgb ? (0xFF000000u | (p & 0xFFFFFF))
                             : qRgb(int(red(p)), int(green(p)), int(blue(p)));
            }
            break;
        }
    }
    return true;
}

} // namespace win
