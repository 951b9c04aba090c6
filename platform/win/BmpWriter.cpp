// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/BmpWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win {

namespace {

// Sends a BMP file to a sink in order, the headers and colour table as one block and then the
// rows. Rows already in stored form go out in a single call; otherwise a callback fills one buffer
// again and again. A sink that returns false ends the writing at once.
constexpr WORD bmpType = 0x4D42; // 'BM'
constexpr std::size_t piece = std::size_t{256} << 10;

// The file's headers and colour table.
bool writeHead(const DibLayout& layout, std::span<const RGBQUAD> table, const BmpSink& sink) {
    std::vector<std::uint8_t> head(sizeof(BITMAPFILEHEADER) + layout.infoBytes());
    BITMAPFILEHEADER file{};
    file.bfType = bmpType;
    file.bfSize = static_cast<DWORD>(head.size() + layout.imageBytes());
    file.bfOffBits = static_cast<DWORD>(head.size());
    std::memcpy(head.data(), &file, sizeof file);
    layout.writeInfo(head.data() + sizeof file, table);
    return sink(head);
}

} // namespace

bool writeBmp(const DibLayout& layout, std::span<const RGBQUAD> table,
              std::span<const std::uint8_t> rows, const BmpSink& sink) {
    return writeHead(layout, table, sink) && sink(rows.first(layout.imageBytes()));
}

bool writeBmp(const DibLayout& layout, std::span<const RGBQUAD> table, const BmpRows& rows,
              const BmpSink& sink) {
    if (!writeHead(layout, table, sink))
        return false;
    const std::size_t rowBytes = layout.rowBytes();
    const int height = layout.height;
    // Whole rows only: at 3000 bytes a row, 262144 / 3000 gives 87 rows. The inner max avoids
    // dividing by zero, and the outer one still takes one row when a row is longer than a piece.
    const int rowsAtOnce =
        static_cast<int>(std::max<std::size_t>(1, piece / std::max<std::size_t>(rowBytes, 1)));
    std::vector<std::uint8_t> buffer(rowBytes *
                                     static_cast<std::size_t>(std::min(rowsAtOnce, height)));
    for (int first = 0; first < height; first += rowsAtOnce) {
        // The last piece may be shorter, and only its filled part goes to the sink.
        const int count = std::min(rowsAtOnce, height - first);
        rows(first, count, buffer.data());
        if (!sink({buffer.data(), rowBytes * static_cast<std::size_t>(count)}))
            return false;
    }
    return true;
}

} // namespace win
