#include "platform/win/DibImage.h"

#include <bit>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// 24-bit pixels [x, right) of a row of `rowBytes` bytes to opaque RGB32 from `dst` on. Blue,
// green, red in memory is 0x00RRGGBB read as a little-endian word: one unaligned load per pixel
// while the fourth byte is still inside the row, byte by byte after that.
void bgrWords(const std::uint8_t* src, QRgb* dst, LONG x, LONG right, std::size_t rowBytes) {
    static_assert(std::endian::native == std::endian::little);
    for (; x < right && std::size_t(3 * x) + 4 <= rowBytes; ++x) {
        std::uint32_t p;
        std::memcpy(&p, src + 3 * x, 4);
        *dst++ = 0xFF000000u | (p & 0xFFFFFFu);
    }
    for (; x < right; ++x) {
        const std::uint8_t* p = src + 3 * x;
        *dst++ = 0xFF000000u | QRgb(p[2]) << 16 | QRgb(p[1]) << 8 | p[0];
    }
}

#if defined(__x86_64__)
// Eight pixels per step while the 32 bytes read stay inside the row: the 24 bytes of eight pixels
// spread over two lanes of 12, each lane's four pixels widened by a byte shuffle. A frame shown at
// its own size is converted at every step of the movie, so this is the stepping loop's main cost
// in drawing. The rest of the row goes word by word.
__attribute__((target("avx2"))) void bgrToRgb32Avx2(const std::uint8_t* src, QRgb* dst, LONG x,
                                                    LONG right, std::size_t rowBytes) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                           1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    for (; x + 8 <= right && std::size_t(3 * x) + 32 <= rowBytes; x += 8, dst += 8) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 3 * x));
        const __m256i pixels =
            _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, lanes), widen);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_or_si256(pixels, opaque));
    }
    bgrWords(src, dst, x, right, rowBytes);
}
#endif

void bgrToRgb32(const std::uint8_t* src, QRgb* dst, LONG x, LONG right, std::size_t rowBytes) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        bgrToRgb32Avx2(src, dst, x, right, rowBytes);
        return;
    }
#endif
    bgrWords(src, dst, x, right, rowBytes);
}

} // namespace

const RGBQUAD* packedDibColours(const BITMAPINFOHEADER& header) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(&header) +
                                            header.biSize);
}

const void* packedDibBits(const BITMAPINFOHEADER& header) {
    return reinterpret_cast<const std::uint8_t*>(packedDibColours(header)) +
           dibColorCount(header) * sizeof(RGBQUAD);
}

namespace {

// A DIB whose format the conversion handles, with its colour table or channel masks decoded.
struct Source {
    const BITMAPINFOHEADER& header;
    const std::uint8_t* bits;
    LONG width;
    LONG height;
    bool rgb;
    QRgb table[256];
    Channel red, green, blue;
};

std::optional<Source> readSource(const BITMAPINFOHEADER& h, const RGBQUAD* colours,
                                 const void* bits) {
    const LONG width = h.biWidth;
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!bits || width <= 0 || height <= 0 || width > maxDimension || height > maxDimension)
        return std::nullopt;
    const WORD depth = h.biBitCount;
    const bool rgb = h.biCompression == BI_RGB && (depth == 1 || depth == 4 || depth == 8 ||
                                                   depth == 16 || depth == 24 || depth == 32);
    const bool fields = h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
    if (!rgb && !fields)
        return std::nullopt;
    if (depth <= 8 && !colours)
        return std::nullopt;
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (depth == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (fields)
        std::memcpy(masks, colours, sizeof masks); // the masks stand where a table would
    std::optional<Source> source(std::in_place, Source{h,
                                                       static_cast<const std::uint8_t*>(bits),
                                                       width,
                                                       height,
                                                       rgb,
                                                       {},
                                                       Channel(masks[0]),
                                                       Channel(masks[1]),
                                                       Channel(masks[2])});
    const std::size_t tableSize = std::min<std::size_t>(dibColorCount(h), 256);
    for (std::size_t i = 0; depth <= 8 && i < tableSize; ++i)
        source->table[i] = qRgb(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
    return source;
}

// Converts the pixels of `area` (inside the DIB, top row 0) into `target`, an RGB32 image, with
// the area's top left corner at `to`, which leaves room for all of it.
void convertArea(const Source& s, const QRect& area, QImage& target, QPoint to) {
    const WORD depth = s.header.biBitCount;
    const LONG left = area.left(), right = area.right() + 1;
    const std::size_t stride = dibRowBytes(s.width, depth);
    for (LONG y = area.top(); y <= area.bottom(); ++y) {
        const std::uint8_t* src =
            s.bits +
            static_cast<std::size_t>(s.header.biHeight < 0 ? y : s.height - 1 - y) * stride;
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(to.y() + y - area.top())) + to.x();
        switch (depth) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / depth;
            const int mask = (1 << depth) - 1;
            for (LONG x = left; x < right; ++x) {
                const int shift = 8 - depth * (1 + x % perByte);
                *dst++ = s.table[(src[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 24:
            bgrToRgb32(src, dst, left, right, stride);
            break;
        case 16:
            for (LONG x = left; x < right; ++x) {
                const DWORD p = DWORD(src[2 * x]) | DWORD(src[2 * x + 1]) << 8;
                *dst++ = qRgb(int(s.red(p)), int(s.green(p)), int(s.blue(p)));
            }
            break;
        case 32:
            for (LONG x = left; x < right; ++x) {
                DWORD p;
                std::memcpy(&p, src + 4 * x, 4);
                *dst++ = s.rgb ? (0xFF000000u | (p & 0xFFFFFF))
                               : qRgb(int(s.red(p)), int(s.green(p)), int(s.blue(p)));
            }
            break;
        }
    }
}

} // namespace

bool convertDib(const BITMAPINFOHEADER& h, const RGBQUAD* colours, const void* bits, QImage& into,
                const QRect& region) {
    const auto source = readSource(h, colours, bits);
    if (!source)
        return false;
    if (into.width() != source->width || into.height() != source->height ||
        into.format() != QImage::Format_RGB32)
        into = QImage(source->width, source->height, QImage::Format_RGB32);
    if (into.isNull())
        return false;
    const QRect area = region.isNull() ? into.rect() : region & into.rect();
    convertArea(*source, area, into, area.topLeft());
    return true;
}

bool drawDib(const BITMAPINFOHEADER& h, const RGBQUAD* colours, const void* bits, QImage& target,
             QPoint at, const QRect& region) {
    if (target.format() != QImage::Format_RGB32 &&
        target.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const auto source = readSource(h, colours, bits);
    if (!source)
        return false;
    if (region.isEmpty())
        return true;
    if (!QRect(0, 0, source->width, source->height).contains(region) ||
        !target.rect().contains(QRect(at, region.size())))
        return false;
    convertArea(*source, region, target, at);
    return true;
}

} // namespace win
