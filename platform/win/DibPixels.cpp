// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/DibPixels.h"

#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace win {

static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

void putWord(std::uint8_t* out, std::uint32_t word) {
    std::memcpy(out, &word, 4);
}

// 24-bit pixels [x, right) of a row of `rowBytes` bytes to 32-bit words with top byte `alpha`.
// Blue, green, red in memory is 0x00RRGGBB read as a little-endian word: one unaligned load per
// pixel while the fourth byte is still inside the row, byte by byte after that.
void bgrWords(const std::uint8_t* src, std::uint8_t* out, LONG x, LONG right, std::size_t rowBytes,
              std::uint32_t alpha) {
    for (; x < right && std::size_t(3 * x) + 4 <= rowBytes; ++x, out += 4) {
        std::uint32_t p;
        std::memcpy(&p, src + 3 * x, 4);
        putWord(out, alpha | (p & 0xFFFFFFu));
    }
    for (; x < right; ++x, out += 4) {
        const std::uint8_t* p = src + 3 * x;
        putWord(out, alpha | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
    }
}

#if defined(__x86_64__)
// Eight pixels per step while the 32 bytes read stay inside the row: the 24 bytes of eight pixels
// spread over two lanes of 12, each lane's four pixels widened by a byte shuffle. A frame shown at
// its own size is converted at every step of the movie, so this is the stepping loop's main cost
// in drawing. The rest of the row goes word by word.
__attribute__((target("avx2"))) void bgrToWordsAvx2(const std::uint8_t* src, std::uint8_t* out,
                                                    LONG x, LONG right, std::size_t rowBytes,
                                                    std::uint32_t alpha) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                           1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i top = _mm256_set1_epi32(int(alpha));
    for (; x + 8 <= right && std::size_t(3 * x) + 32 <= rowBytes; x += 8, out += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 3 * x));
        const __m256i pixels =
            _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, lanes), widen);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(pixels, top));
    }
    bgrWords(src, out, x, right, rowBytes, alpha);
}
#endif

void bgrToWords(const std::uint8_t* src, std::uint8_t* out, LONG x, LONG right,
                std::size_t rowBytes, std::uint32_t alpha) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        bgrToWordsAvx2(src, out, x, right, rowBytes, alpha);
        return;
    }
#endif
    bgrWords(src, out, x, right, rowBytes, alpha);
}

// 32-bit words 0x??RRGGBB to the same with top byte `alpha`: four at a time where the processor
// has 128-bit integer registers (every x86-64 has).
void setTopBytes(const std::uint8_t* src, std::uint8_t* out, std::size_t pixels,
                 std::uint32_t alpha) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    const __m128i top = _mm_set1_epi32(static_cast<int>(alpha));
    for (; i + 4 <= pixels; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                         _mm_or_si128(_mm_and_si128(four, keep), top));
    }
#endif
    for (; i < pixels; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, src + 4 * i, 4);
        putWord(out + 4 * i, (pixel & 0xFFFFFFu) | alpha);
    }
}

// 32-bit words 0x??RRGGBB to blue, green, red.
void wordsToBgrBytes(const std::uint8_t* src, std::uint8_t* out, std::size_t i,
                     std::size_t pixels) {
    for (; i < pixels; ++i)
        std::memcpy(out + 3 * i, src + 4 * i, 3);
}

#if defined(__x86_64__)
// Four pixels a step, sixteen bytes in and twelve out by a byte shuffle. Each store writes four
// bytes past its pixels, which the next step writes over: only while they are still pixels of
// this row, so the last few go byte by byte. Saving a picture as 24 bits costs this per pixel.
__attribute__((target("ssse3"))) void wordsToBgrSsse3(const std::uint8_t* src, std::uint8_t* out,
                                                      std::size_t pixels) {
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 6 <= pixels; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(four, pack));
    }
    wordsToBgrBytes(src, out, i, pixels);
}
#endif

void wordsToBgr(const std::uint8_t* src, std::uint8_t* out, std::size_t pixels) {
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        wordsToBgrSsse3(src, out, pixels);
        return;
    }
#endif
    wordsToBgrBytes(src, out, 0, pixels);
}

} // namespace

Channel::Channel(DWORD mask) {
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

std::optional<DibConverter> DibConverter::make(const DibView& source, PixelFormat format) {
    if (format == PixelFormat::Index8 && source.bitCount > 8)
        return std::nullopt;
    return DibConverter(source, format);
}

DibConverter::DibConverter(const DibView& source, PixelFormat format)
    : m_source(source)
    , m_format(format)
    , m_red(source.masks[0])
    , m_green(source.masks[1])
    , m_blue(source.masks[2]) {
    const std::uint32_t alpha = format == PixelFormat::Opaque32 ? opaque : 0;
    m_table.fill(alpha);
    for (std::size_t i = 0; i < source.colors.size() && i < m_table.size(); ++i) {
        const RGBQUAD& c = source.colors[i];
        m_table[i] =
            alpha | std::uint32_t(c.rgbRed) << 16 | std::uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
    }
}

namespace {

// Writes a pixel of `Bytes` bytes from the low bytes of `word` and moves on.
template <int Bytes>
void put(std::uint8_t*& at, std::uint32_t word) {
    std::memcpy(at, &word, Bytes);
    at += Bytes;
}

// Runs `body` with the pixel width of `format` as a constant, so that the loops inside it are
// made once for each width rather than testing it at every pixel.
template <class Body>
void withPixelBytes(PixelFormat format, Body&& body) {
    if (pixelBytes(format) == 4)
        body(std::integral_constant<int, 4>());
    else
        body(std::integral_constant<int, 3>());
}

} // namespace

template <class Index>
void DibConverter::indexRow(const std::uint8_t* src, std::uint8_t* out, LONG left, LONG right,
                            Index index) const {
    if (m_format == PixelFormat::Index8) {
        for (LONG x = left; x < right; ++x)
            *out++ = index(src, x);
        return;
    }
    withPixelBytes(m_format, [&](auto bytes) {
        for (LONG x = left; x < right; ++x)
            put<decltype(bytes)::value>(out, m_table[index(src, x)]);
    });
}

void DibConverter::convertRow(LONG y, LONG left, LONG right, std::uint8_t* out) const {
    const std::uint8_t* src = m_source.row(y);
    const std::uint32_t alpha = m_format == PixelFormat::Opaque32 ? opaque : 0;
    const auto masked = [&](DWORD p) {
        return alpha | std::uint32_t(m_red(p)) << 16 | std::uint32_t(m_green(p)) << 8 | m_blue(p);
    };
    switch (m_source.bitCount) {
    case 1:
        indexRow(src, out, left, right, [](const std::uint8_t* row, LONG x) {
            return std::uint8_t((row[x >> 3] >> (7 - (x & 7))) & 1);
        });
        break;
    case 4:
        indexRow(src, out, left, right, [](const std::uint8_t* row, LONG x) {
            return std::uint8_t((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
        });
        break;
    case 8:
        if (m_format == PixelFormat::Index8)
            std::memcpy(out, src + left, std::size_t(right - left));
        else
            indexRow(src, out, left, right, [](const std::uint8_t* row, LONG x) { return row[x]; });
        break;
    case 16:
        withPixelBytes(m_format, [&](auto bytes) {
            for (LONG x = left; x < right; ++x)
                put<decltype(bytes)::value>(out,
                                            masked(DWORD(src[2 * x]) | DWORD(src[2 * x + 1]) << 8));
        });
        break;
    case 24:
        if (m_format == PixelFormat::Bgr24)
            std::memcpy(out, src + 3 * std::size_t(left), 3 * std::size_t(right - left));
        else
            bgrToWords(src, out, left, right, m_source.stride, alpha);
        break;
    case 32:
        if (!m_source.plainRgb32()) {
            withPixelBytes(m_format, [&](auto bytes) {
                for (LONG x = left; x < right; ++x) {
                    DWORD p;
                    std::memcpy(&p, src + 4 * x, 4);
                    put<decltype(bytes)::value>(out, masked(p));
                }
            });
        } else if (m_format == PixelFormat::Bgr24) {
            wordsToBgr(src + 4 * std::size_t(left), out, std::size_t(right - left));
        } else {
            setTopBytes(src + 4 * std::size_t(left), out, std::size_t(right - left), alpha);
        }
        break;
    }
}

void DibConverter::convert(std::uint8_t* out, std::size_t stride, bool topDown) const {
    const LONG height = m_source.height;
    const std::size_t used = static_cast<std::size_t>(m_source.width) * pixelBytes(m_format);
    for (LONG y = 0; y < height; ++y) {
        std::uint8_t* row = out + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
        convertRow(y, 0, m_source.width, row);
        std::memset(row + used, 0, stride - used);
    }
}

PaletteIndex::PaletteIndex(std::span<const RGBQUAD> palette) {
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
        const RGBQUAD& e = palette[i];
        const std::uint32_t color =
            std::uint32_t(e.rgbRed) << 16 | std::uint32_t(e.rgbGreen) << 8 | e.rgbBlue;
        std::size_t slot = hash(color);
        while (m_slots[slot].used && m_slots[slot].color != color)
            slot = (slot + 1) % m_slots.size();
        if (!m_slots[slot].used)
            m_slots[slot] = {color, static_cast<std::uint8_t>(i), true};
    }
}

bool PaletteIndex::find(std::uint32_t rgb, std::uint8_t& index) {
    rgb &= 0xFFFFFF;
    if (m_lastValid && rgb == m_lastColor) {
        index = m_lastIndex;
        return true;
    }
    for (std::size_t slot = hash(rgb);; slot = (slot + 1) % m_slots.size()) {
        const Slot& s = m_slots[slot];
        if (!s.used)
            return false;
        if (s.color == rgb) {
            m_lastColor = rgb;
            m_lastIndex = index = s.index;
            m_lastValid = true;
            return true;
        }
    }
}

} // namespace win
