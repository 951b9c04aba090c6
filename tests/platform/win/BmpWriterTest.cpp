// SPDX-License-Identifier: GPL-3.0-or-later
// BMP files as the bitmap module writes them, read back by FFmpeg: 24-bit and 8-bit pictures of
// every row padding, and a sink that fails.
#include "platform/win/BmpWriter.h"

#include "tests/support/FfmpegReference.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace wintest {
namespace {

// The colour of pixel (x, y) from the top, as blue, green, red.
std::array<std::uint8_t, 3> pixel(int x, int y) {
    return {std::uint8_t(x * 30), std::uint8_t(y * 50 + 5), std::uint8_t(200 - x)};
}

TEST(WriteBmp, FfmpegReadsThePictureBack) {
    const auto path = std::filesystem::temp_directory_path() / "stillpick_bmp_writer_test.bmp";
    for (const WORD bitCount : {WORD{24}, WORD{8}}) {
        for (const LONG width : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE(std::to_string(bitCount) + " bits, " + std::to_string(width) + " wide");
            win::DibLayout layout;
            layout.width = width;
            layout.height = 3;
            layout.bitCount = bitCount;
            std::vector<RGBQUAD> table;
            if (bitCount == 8) {
                // One entry for every pixel, in the order of the pixels from the top left.
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < width; ++x) {
                        const auto [b, g, r] = pixel(x, y);
                        table.push_back({b, g, r, 0});
                    }
                layout.colors = table.size();
            }
            const auto rows = [&](int first, int count, std::uint8_t* out) {
                for (int stored = first; stored < first + count; ++stored) {
                    const int y = 2 - stored;
                    for (int x = 0; x < width; ++x) {
                        if (bitCount == 8) {
                            out[x] = std::uint8_t(y * width + x);
                        } else {
                            const auto bgr = pixel(x, y);
                            std::copy(bgr.begin(), bgr.end(), out + 3 * x);
                        }
                    }
                    out += layout.rowBytes();
                }
            };
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            ASSERT_TRUE(win::writeBmp(layout, table, rows, [&](std::span<const std::uint8_t> b) {
                file.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
                return bool(file);
            }));
            file.close();
            EXPECT_EQ(std::filesystem::file_size(path), 14 + layout.packedBytes());
            std::vector<std::uint8_t> expected;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    const auto bgr = pixel(x, y);
                    expected.insert(expected.end(), bgr.begin(), bgr.end());
                }
            EXPECT_EQ(testsupport::ffmpegFrame(path.string(), 0), expected);
        }
    }
    std::filesystem::remove(path);
}

TEST(WriteBmp, StopsAtTheFirstFailedWrite) {
    win::DibLayout layout;
    layout.width = 4;
    layout.height = 100000; // rows in several pieces
    int calls = 0;
    int rowCalls = 0;
    EXPECT_FALSE(win::writeBmp(
        layout, {}, [&](int, int, std::uint8_t*) { ++rowCalls; },
        [&](std::span<const std::uint8_t>) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rowCalls, 1);
}

} // namespace
} // namespace wintest
