#include "platform/mci/Picture.h"

#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mci {

namespace {

// Copies a row of 32-bit pixels with their unused byte set, as a surface reads it for alpha:
// four at a time where the processor has 128-bit integer registers (every x86-64 has).
void copyOpaque(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= pixels; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_or_si128(four, opaque));
    }
#endif
    for (; i < pixels; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, src + 4 * i, 4);
        pixel |= 0xFF000000u;
        std::memcpy(dst + 4 * i, &pixel, 4);
    }
}

} // namespace

Picture::Picture(LONG frame, const BITMAPINFOHEADER& dib,
                 std::shared_ptr<vfw::PictureMemory> memory)
    : m_frame(frame)
    , m_memory(std::move(memory)) {
    const std::size_t colours = win::dibColorCount(dib) * sizeof(RGBQUAD);
    const std::size_t rowBytes = win::dibRowBytes(dib.biWidth, dib.biBitCount);
    const auto height = static_cast<std::size_t>(std::abs(dib.biHeight));
    m_bitsOffset = dib.biSize + colours;
    m_size = m_bitsOffset + rowBytes * height;
    // Every byte is written below: the memory is not cleared first.
    m_dib =
        m_memory ? m_memory->take(m_size) : std::make_unique_for_overwrite<std::uint8_t[]>(m_size);
    m_opaqueRgb32 = dib.biCompression == BI_RGB && dib.biBitCount == 32 && dib.biWidth > 0;
    if (!m_opaqueRgb32) {
        std::memcpy(m_dib.get(), &dib, m_size);
        return;
    }
    std::memcpy(m_dib.get(), &dib, m_bitsOffset);
    auto& header = *reinterpret_cast<BITMAPINFOHEADER*>(m_dib.get());
    header.biHeight = -static_cast<LONG>(height);
    const auto* from = reinterpret_cast<const std::uint8_t*>(&dib) + m_bitsOffset;
    std::uint8_t* to = m_dib.get() + m_bitsOffset;
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t source = dib.biHeight < 0 ? y : height - 1 - y;
        copyOpaque(from + source * rowBytes, to + y * rowBytes,
                   static_cast<std::size_t>(dib.biWidth));
    }
}

Picture::~Picture() {
    if (m_memory)
        m_memory->giveBack(std::move(m_dib), m_size);
}

const RGBQUAD* Picture::colours() const {
    return reinterpret_cast<const RGBQUAD*>(m_dib.get() + header().biSize);
}

const std::uint8_t* Picture::bits() const {
    return m_dib.get() + m_bitsOffset;
}

} // namespace mci
