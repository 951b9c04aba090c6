// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/Image.h"

#include <algorithm>
#include <cstring>

namespace win {

Image::Image(int width, int height, ImageFormat format, std::uint32_t fill)
    : m_format(format) {
    // A null image keeps its format, but its extents stay 0, so the row loops below do nothing.
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    // Both extents are widened first, as 65536 by 65536 would overflow an int.
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Image::fill(std::uint32_t argb) {
    std::fill(m_pixels.begin(), m_pixels.end(), argb);
}

void Image::copyFrom(const Image& source) {
    const int width = std::min(m_width, source.m_width);
    const int height = std::min(m_height, source.m_height);
    // Row by row, since the strides differ when the widths do.
    for (int y = 0; y < height; ++y)
        std::memcpy(row(y), source.row(y), static_cast<std::size_t>(width) * 4);
}

Image Image::copy(const Rect& area) const {
    // An area of 5 by 3 at (-2, 0) becomes 3 by 3 at (0, 0); one wholly outside gives a null
    // image.
    const Rect part = area & rect();
    Image result(part.width, part.height, m_format);
    for (int y = 0; y < part.height; ++y)
        std::memcpy(result.row(y), row(part.y + y) + part.x,
                    static_cast<std::size_t>(part.width) * 4);
    return result;
}

ImageView Image::view() const {
    return {reinterpret_cast<const std::uint8_t*>(m_pixels.data()), m_width, m_height, stride(),
            m_format};
}

} // namespace win
