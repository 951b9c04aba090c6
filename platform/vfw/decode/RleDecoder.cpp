// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/RleDecoder.h"

#include "platform/vfw/decode/DibDecoder.h"
#include "platform/win/DibHeader.h"

#include <algorithm>

namespace vfw::decode {

// Unpacks run-length coded frames onto a canvas of palette indices that lives as long as the
// decoder, so each frame changes only the pixels it names. A send checks the format, paints the
// chunk onto the canvas, then converts the whole canvas with that format's colour table into a
// newly made picture. Pictures must therefore be sent in stream order, with a reset before
// starting from another key frame.
RleDecoder::RleDecoder(const OutputFormat& output)
    : m_output(output)
    , m_indices(static_cast<std::size_t>(output.width) * static_cast<std::size_t>(output.height)) {}

void RleDecoder::reset() {
    std::fill(m_indices.begin(), m_indices.end(), 0);
}

bool RleDecoder::send(LONG pos, std::span<const std::uint8_t> chunk,
                      std::span<const std::uint8_t> format, std::vector<DecodedPicture>& out) {
    const auto h = win::readDibHeader(format);
    // A mismatch returns before the canvas is touched, so a refused chunk leaves the previous
    // picture intact.
    if (!h || (h->biCompression != BI_RLE8 && h->biCompression != BI_RLE4) ||
        h->biWidth != m_output.width || std::abs(h->biHeight) != m_output.height)
        return false;
    decode(chunk, h->biCompression == BI_RLE4);
    // The indices are rows of one byte a pixel, bottom row first.
    win::DibView indices;
    indices.width = m_output.width;
    indices.height = m_output.height;
    indices.bitCount = 8;
    indices.stride = static_cast<std::size_t>(m_output.width);
    indices.bits = m_indices.data();
    indices.colors = win::dibColorTable(format);
    auto picture = std::make_shared<DibPicture>(m_memory, m_output.imageBytes());
    writeOutput(indices, m_output, picture->rows());
    out.push_back({pos, std::move(picture)});
    return true;
}

void RleDecoder::decode(std::span<const std::uint8_t> data, bool fourBit) {
    const auto width = static_cast<std::size_t>(m_output.width);
    const auto height = static_cast<std::size_t>(m_output.height);
    std::size_t x = 0, y = 0, at = 0;
    auto put = [&](std::uint8_t index) {
        // x advances even past the right edge, so an overlong literal run is clipped while its
        // bytes are still consumed.
        if (x < width && y < height)
            m_indices[y * width + x] = index;
        ++x;
    };
    while (at + 1 < data.size() && y < height) {
        const std::uint8_t count = data[at++];
        const std::uint8_t value = data[at++];
        if (count > 0) {
            // In RLE4 the two nibbles alternate, high one first: count 3 with value 0x12 paints 1,
            // 2, 1.
            for (int i = 0; i < count && x < width; ++i)
                put(fourBit ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: // delta
            if (at + 1 >= data.size())
                return;
            x += data[at++];
            y += data[at++];
            break;
        default: { // a literal run, padded to a 16-bit boundary
            // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes, and the odd count then skips one pad
            // byte.
            const std::size_t bytes = fourBit ? (value + 1u) / 2 : value;
            if (at + bytes > data.size())
                return;
            for (std::size_t i = 0; i < value; ++i) {
                const std::uint8_t b = data[at + (fourBit ? i / 2 : i)];
                put(fourBit ? ((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            at += bytes + (bytes & 1);
            break;
        }
        }
    }
}

} // namespace vfw::decode
