// SPDX-License-Identifier: GPL-3.0-or-later
// BMP files as FFmpeg writes them, in each layout it has, read as FFmpeg reads them back; files
// that are no BMP or are cut short are refused.
#include "platform/win/BmpReader.h"

#include "tests/support/FfmpegReference.h"
#include "tests/support/Process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace wintest {
namespace {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ReadBmp, EveryLayoutFfmpegWritesReadsAsFfmpegReadsIt) {
    const auto path = std::filesystem::temp_directory_path() / "stillpick_bmp_reader_test.bmp";
    constexpr int width = 13; // rows padded at every depth
    constexpr int height = 7;
    for (const char* format :
         {"bgr24", "bgra", "pal8", "rgb8", "gray", "rgb555le", "rgb565le", "monob"}) {
        SCOPED_TRACE(format);
        const auto made = testsupport::runProcess(
            {STILLPICK_FFMPEG, "-v", "error", "-f", "lavfi", "-i",
             "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height), "-frames:v",
             "1", "-pix_fmt", format, "-y", path.string()});
        ASSERT_EQ(made.exitCode, 0);
        const std::vector<std::uint8_t> file = fileBytes(path);
        const auto image = win::readBmp(file);
        const auto reference = testsupport::ffmpegFrame(path.string(), 0, "bgr24");
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(reference.size(), std::size_t{width * height * 3});
        ASSERT_EQ(image->size(), (win::Size{width, height}));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* bgr = reference.data() + (y * width + x) * 3;
                const std::uint32_t expected =
                    0xFF000000u | std::uint32_t(bgr[2]) << 16 | std::uint32_t(bgr[1]) << 8 | bgr[0];
                ASSERT_EQ(image->pixel(x, y), expected) << x << "," << y;
            }
        // Cut anywhere short of its last row, or without its signature, it is refused.
        EXPECT_FALSE(win::readBmp(std::span(file).first(file.size() - 1)));
        EXPECT_FALSE(win::readBmp(std::span(file).first(40)));
        std::vector<std::uint8_t> unsigned_ = file;
        unsigned_[0] = 'X';
        EXPECT_FALSE(win::readBmp(unsigned_));
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace wintest
