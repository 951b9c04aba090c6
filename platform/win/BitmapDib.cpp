#include "platform/win/BitmapDib.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace win {

namespace {

// Colour to palette index: open addressing over twice the largest palette, the first entry of a
// colour winning. Runs of one colour, usual in frames, hit the last lookup.
class ColourIndex {
public:
    explicit ColourIndex(const Palette& palette) {
        for (std::size_t i = 0; i < palette.entries.size(); ++i) {
            const RGBQUAD& e = palette.entries[i];
            const QRgb colour = qRgb(e.rgbRed, e.rgbGreen, e.rgbBlue) & 0xFFFFFF;
            std::size_t slot = hash(colour);
            while (m_slots[slot].used && m_slots[slot].colour != colour)
                slot = (slot + 1) % m_slots.size();
            if (!m_slots[slot].used)
                m_slots[slot] = {colour, static_cast<std::uint8_t>(i), true};
        }
    }

    // False when the palette lacks `colour`.
    bool find(QRgb colour, std::uint8_t& index) {
        colour &= 0xFFFFFF;
        if (m_lastValid && colour == m_lastColour) {
            index = m_lastIndex;
            return true;
        }
        for (std::size_t slot = hash(colour);; slot = (slot + 1) % m_slots.size()) {
            const Slot& s = m_slots[slot];
            if (!s.used)
                return false;
            if (s.colour == colour) {
                m_lastColour = colour;
                m_lastIndex = index = s.index;
                m_lastValid = true;
                return true;
            }
        }
    }

private:
    struct Slot {
        QRgb colour = 0;
        std::uint8_t index = 0;
        bool used = false;
    };
    static std::size_t hash(QRgb colour) { return (colour * 2654435761u) >> 23; }

    std::array<Slot, 512> m_slots{};
    QRgb m_lastColour = 0;
    std::uint8_t m_lastIndex = 0;
    bool m_lastValid = false;
};

// Blue, green and red of `width` RGB32 pixels into `row`, which has room for `stride` bytes.
void rgb32ToBgrWords(const QRgb* src, std::uint8_t* row, int x, int width) {
    for (; x < width; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(qBlue(src[x]));
        row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(src[x]));
        row[3 * x + 2] = static_cast<std::uint8_t>(qRed(src[x]));
    }
}

#if defined(__x86_64__)
// Four pixels at a time: sixteen bytes in, twelve out; each store writes four zero bytes past its
// pixels (the next pixels' place, or the row's padding), so only while those stay inside the
// row's stride.
__attribute__((target("ssse3"))) void rgb32ToBgrSsse3(const QRgb* src, std::uint8_t* row, int width,
                                                      std::size_t stride) {
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width && std::size_t(3 * x) + 16 <= stride; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 3 * x), _mm_shuffle_epi8(pixels, pack));
    }
    rgb32ToBgrWords(src, row, x, width);
}
#endif

void rgb32ToBgr(const QRgb* src, std::uint8_t* row, int width, std::size_t stride) {
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        rgb32ToBgrSsse3(src, row, width, stride);
        return;
    }
#endif
    rgb32ToBgrWords(src, row, 0, width);
}

std::optional<std::vector<std::uint8_t>> paletteIndices(const QImage& image,
                                                        const Palette* palette) {
    if (!palette || palette->entries.empty() || palette->entries.size() > 256 || image.isNull())
        return std::nullopt;
    ColourIndex lookup(*palette);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width()) * image.height());
    std::uint8_t* out = indices.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (!lookup.find(row[x], *out++))
                return std::nullopt;
    }
    return indices;
}

} // namespace

DibConversion::DibConversion(const QImage& image, const Palette* palette)
    : m_image(image)
    , m_palette(palette)
    , m_indices(paletteIndices(image, palette)) {}

std::size_t DibConversion::infoSize() const {
    const std::size_t colours = m_indices ? m_palette->entries.size() : 0;
    return sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
}

std::size_t DibConversion::imageSize() const {
    return rowBytes() * static_cast<std::size_t>(m_image.height());
}

std::size_t DibConversion::rowBytes() const {
    return dibRowBytes(m_image.width(), bitCount());
}

void DibConversion::write(void* info, void* bits) const {
    writeInfo(info);
    writeRows(0, m_image.height(), bits);
}

void DibConversion::writeInfo(void* info) const {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = m_image.width();
    header.biHeight = m_image.height();
    header.biPlanes = 1;
    header.biBitCount = bitCount();
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(imageSize());
    header.biXPelsPerMeter = 3780; // 96 dots per inch
    header.biYPelsPerMeter = 3780;
    header.biClrUsed = m_indices ? static_cast<DWORD>(m_palette->entries.size()) : 0;
    auto* out = static_cast<std::uint8_t*>(info);
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    for (std::size_t i = 0; m_indices && i < m_palette->entries.size(); ++i) {
        RGBQUAD entry = m_palette->entries[i];
        entry.rgbReserved = 0;
        std::memcpy(out, &entry, sizeof entry);
        out += sizeof entry;
    }
}

void DibConversion::writeRows(int first, int count, void* bits) const {
    const int width = m_image.width();
    const int height = m_image.height();
    const std::size_t stride = rowBytes();
    auto* row = static_cast<std::uint8_t*>(bits);
    for (int stored = first; stored < first + count; ++stored, row += stride) {
        const int y = height - 1 - stored;
        // The padding first: the last pixels may share its word.
        std::memset(row + stride - 4, 0, 4); // (a row with a pixel has 4 bytes)
        if (m_indices)
            std::memcpy(row, m_indices->data() + static_cast<std::size_t>(y) * width,
                        static_cast<std::size_t>(width));
        else
            rgb32ToBgr(reinterpret_cast<const QRgb*>(m_image.constScanLine(y)), row, width, stride);
    }
}

} // namespace win
