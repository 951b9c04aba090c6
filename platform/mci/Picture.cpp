#include "platform/mci/Picture.h"

#include <cstdlib>
#include <cstring>

namespace mci {

Picture::Picture(LONG frame, const BITMAPINFOHEADER& dib)
    : m_frame(frame) {
    const std::size_t colours = win::dibColorCount(dib) * sizeof(RGBQUAD);
    const std::size_t rows = win::dibRowBytes(dib.biWidth, dib.biBitCount) *
                             static_cast<std::size_t>(std::abs(dib.biHeight));
    m_bitsOffset = dib.biSize + colours;
    m_dib.resize(m_bitsOffset + rows);
    std::memcpy(m_dib.data(), &dib, m_dib.size());
}

const RGBQUAD* Picture::colours() const {
    return reinterpret_cast<const RGBQUAD*>(m_dib.data() + header().biSize);
}

const std::uint8_t* Picture::bits() const {
    return m_dib.data() + m_bitsOffset;
}

} // namespace mci
