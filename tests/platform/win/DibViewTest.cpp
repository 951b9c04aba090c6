// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing packed DIBs: where the colour table, the masks and the rows are for every header the
// platform reads, and the headers it refuses.
#include "platform/win/DibView.h"

#include "tests/support/TestNames.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace wintest {
namespace {

// The defaults are what the unchanged 24-bit header should give, so a case spells out just the
// values up to the last one that differs. Refused cases stop at readable, because the test returns
// before it looks at the rest.
struct ParseCase {
    std::string name;
    std::function<void(BITMAPINFOHEADER&)> header; // changes to a 24-bit 6 x 4 bottom-up DIB
    bool readable;
    std::size_t colors = 0;
    std::size_t bitsAt = 40; // bytes from the header's start
    // Rows are padded to a multiple of 4 bytes: 6 pixels of 3 bytes are 18, stored as 20.
    std::size_t stride = 20;
    bool topDown = false;
    std::array<DWORD, 3> masks = {0, 0, 0};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// Masks are in the order red, green, blue.
const std::array<DWORD, 3> rgb32 = {0xFF0000, 0xFF00, 0xFF};
const std::array<DWORD, 3> rgb555 = {0x7C00, 0x03E0, 0x001F};
const std::array<DWORD, 3> rgb565 = {0xF800, 0x07E0, 0x001F};

const ParseCase parseCases[] = {
    {"24 bits", [](auto&) {}, true},
    {"24 bits top-down", [](auto& h) { h.biHeight = -4; }, true, 0, 40, 20, true},
    {"24 bits with a colour table", [](auto& h) { h.biClrUsed = 3; }, true, 0, 52},
    {"8 bits, full table", [](auto& h) { h.biBitCount = 8; }, true, 256, 40 + 1024, 8},
    {"8 bits, 16 colours",
     [](auto& h) {
         // 16 entries of 4 bytes end at 40 + 64 = 104, where a full table would end at 1064.
         h.biBitCount = 8;
         h.biClrUsed = 16;
     },
     true, 16, 104, 8},
    {"4 bits", [](auto& h) { h.biBitCount = 4; }, true, 16, 104, 4},
    {"1 bit", [](auto& h) { h.biBitCount = 1; }, true, 2, 48, 4},
    {"16 bits", [](auto& h) { h.biBitCount = 16; }, true, 0, 40, 12, false, rgb555},
    {"32 bits", [](auto& h) { h.biBitCount = 32; }, true, 0, 40, 24, false, rgb32},
    {"16-bit fields after the header",
     [](auto& h) {
         // The three masks of 4 bytes lie between the header and the rows, which moves the rows to
         // 40 + 12 = 52.
         h.biBitCount = 16;
         h.biCompression = BI_BITFIELDS;
     },
     true, 0, 52, 12, false, rgb565},
    {"32-bit fields inside a V4 header",
     [](auto& h) {
         // These masks are part of the 108 header bytes, so nothing is added to reach the rows.
         // They are the 565 masks even at 32 bits because the test stores the same ones for each
         // case.
         h.biSize = 108;
         h.biBitCount = 32;
         h.biCompression = BI_BITFIELDS;
     },
     true, 0, 108, 24, false, rgb565},
    {"core header", [](auto& h) { h.biSize = 12; }, false},
    {"header larger than any", [](auto& h) { h.biSize = 200; }, false},
    {"run-length coded",
     [](auto& h) {
         h.biBitCount = 8;
         h.biCompression = BI_RLE8;
     },
     false},
    {"24-bit fields", [](auto& h) { h.biCompression = BI_BITFIELDS; }, false},
    {"2 bits", [](auto& h) { h.biBitCount = 2; }, false},
    {"no width", [](auto& h) { h.biWidth = 0; }, false},
    {"negative width", [](auto& h) { h.biWidth = -6; }, false},
    {"no height", [](auto& h) { h.biHeight = 0; }, false},
    {"a side too long", [](auto& h) { h.biWidth = 16385; }, false},
    {"too many pixels",
     [](auto& h) {
         // One row more than the largest accepted case: 16384 x 4097 against 16384 x 4096, with
         // both sides within the limit for a side.
         h.biWidth = 16384;
         h.biHeight = 4097;
     },
     false},
    {"the largest",
     [](auto& h) {
         // A top-down height counts by its magnitude. The test's block is far smaller than this
         // image, so the rows may be located but not read.
         h.biWidth = 16384;
         h.biHeight = -4096;
     },
     true, 0, 40, 16384 * 3, true},
    {"table past 256 entries",
     [](auto& h) {
         h.biBitCount = 8;
         h.biClrUsed = 257;
     },
     false},
};

class ParseDib : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseDib, FindsTheTableMasksAndRowsOrRefuses) {
    const ParseCase& c = GetParam();
    // Room for the largest header with its masks, stored after it as a V4 header holds them.
    std::vector<std::uint8_t> block(2048);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 6;
    h.biHeight = 4;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    // Applied last, so that a case overrides the defaults above; biClrUsed stays 0 unless the case
    // sets it.
    c.header(h);
    std::memcpy(block.data(), &h, sizeof h);
    // Written at offset 40 whatever the case: right after a 40-byte header, inside a V4 one. Where
    // a colour table starts there instead, it does no harm, since the table is checked by address
    // and size.
    std::memcpy(block.data() + 40, rgb565.data(), sizeof rgb565);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    const auto view = win::parseDib(*header);
    ASSERT_EQ(view.has_value(), c.readable);
    if (!view)
        return;
    EXPECT_EQ(view->width, h.biWidth);
    EXPECT_EQ(view->height, h.biHeight < 0 ? -h.biHeight : h.biHeight);
    EXPECT_EQ(view->colors.size(), c.colors);
    if (c.colors) {
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(view->colors.data()),
                  block.data() + h.biSize);
    }
    EXPECT_EQ(view->bits, block.data() + c.bitsAt);
    EXPECT_EQ(view->stride, c.stride);
    EXPECT_EQ(view->topDown, c.topDown);
    EXPECT_EQ(view->masks, c.masks);
    // Rows given apart from the header are where the view reads them.
    const std::uint8_t rows[1] = {};
    // A single byte is enough, as the pointer is compared and not followed. The view can be
    // dereferenced because refused headers have returned above.
    EXPECT_EQ(win::parseDib(*header, rows)->bits, rows);
}

INSTANTIATE_TEST_SUITE_P(Headers, ParseDib, testing::ValuesIn(parseCases),
                         testsupport::PrintedName());

TEST(DibView, RowsCountFromTheTopWhateverTheOrder) {
    std::uint8_t rows[3 * 4] = {};
    win::DibView view;
    view.width = 1;
    view.height = 3;
    view.bitCount = 32;
    view.stride = 4;
    view.bits = rows;
    // Bottom-up, the top row is stored last: (3 - 1 - 0) * 4 = 8 bytes in.
    EXPECT_EQ(view.row(0), rows + 8);
    EXPECT_EQ(view.row(2), rows);
    view.topDown = true;
    EXPECT_EQ(view.row(0), rows);
    EXPECT_EQ(view.imageBytes(), 12u);
}

} // namespace
} // namespace wintest
