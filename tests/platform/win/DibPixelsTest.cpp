// SPDX-License-Identifier: GPL-3.0-or-later
// Converting DIB rows: every depth and coding the platform reads, into every pixel format, stored
// either way up; a part of a row; colours back to palette indices.
#include "platform/win/DibPixels.h"

#include "tests/support/TestNames.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace wintest {
namespace {

using win::PixelFormat;

// Four eights and five over. At 24 bits a row is 111 bytes, stored as 112.
constexpr LONG width = 37; // past the eight pixels a vector step converts, with some left over
constexpr LONG height = 3;

struct Colour {
    int red, green, blue;
    bool operator==(const Colour&) const = default;
};

// The masks are in the order red, green, blue. At other depths they are left zero and not used.
struct SourceCase {
    std::string name;
    WORD bitCount;
    std::array<DWORD, 3> masks; // 16 and 32 bits
    bool topDown;
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name << (c.topDown ? " top-down" : " bottom-up");
}

// Five colours: indices past them are black.
const std::vector<RGBQUAD> table = {
    {10, 20, 30, 0}, {255, 0, 0, 7}, {0, 255, 0, 0}, {0, 0, 255, 0}, {1, 2, 3, 4}};

// The stored value of pixel (x, y) of a source: an index, or a colour coded by the masks (with
// bits outside them set, which nothing may show).
std::uint32_t stored(const SourceCase& c, LONG x, LONG y) {
    // The remainder keeps the index within the depth. At 8 bits it reaches 36 + 6 = 42, well past
    // the five table entries, so the black fallback is exercised.
    if (c.bitCount <= 8)
        return std::uint32_t(x + 3 * y) % (1u << c.bitCount);
    const std::uint32_t noise = c.bitCount == 16 ? 0x8000 : 0xAB000000;
    if (c.bitCount == 24)
        return std::uint32_t(x * 7) << 16 | std::uint32_t(y * 80) << 8 | std::uint32_t(255 - x);
    // Keeps the noise only where no mask claims the bit: 5-6-5 leaves none of it, 10-10-10 leaves
    // 0x80000000.
    std::uint32_t v = noise & ~(c.masks[0] | c.masks[1] | c.masks[2]);
    const std::uint32_t parts[3] = {std::uint32_t(x * 5), std::uint32_t(y * 9 + 1),
                                    std::uint32_t(40 - x)};
    for (int i = 0; i < 3; ++i) {
        const int shift = std::countr_zero(c.masks[i]);
        // The mask cuts a part too large for its field. In 5-6-5, pixel (36, 0) has red 180, cut
        // to 20, green 1 and blue 4, which makes 0xA024.
        v |= (parts[i] << shift) & c.masks[i];
    }
    return v;
}

// Scales a field to 8 bits. Narrow ones are repeated downwards: 20 in 5 bits gives 160 | 5 = 165.
// Wide ones lose their low bits: 180 in 10 bits gives 45. bits must be above zero, or the loop
// never ends.
int expand(std::uint32_t value, int bits) {
    int result = 0;
    for (int at = 8 - bits; at > -bits; at -= bits)
        result |= at >= 0 ? int(value << at) : int(value >> -at);
    return bits >= 8 ? int(value >> (bits - 8)) : result & 255;
}

Colour expected(const SourceCase& c, LONG x, LONG y) {
    const std::uint32_t v = stored(c, x, y);
    if (c.bitCount <= 8) {
        if (v >= table.size())
            return {0, 0, 0};
        return {table[v].rgbRed, table[v].rgbGreen, table[v].rgbBlue};
    }
    if (c.bitCount == 24)
        return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = std::countr_zero(c.masks[i]);
        // The number of set bits is the field's width, which relies on each mask being one
        // unbroken run.
        channel[i] = expand((v & c.masks[i]) >> shift, std::popcount(c.masks[i]));
    }
    return {channel[0], channel[1], channel[2]};
}

// The source's rows, stored as the case says.
std::vector<std::uint8_t> rowsOf(const SourceCase& c) {
    const std::size_t stride = win::dibRowBytes(width, c.bitCount);
    // Zero-filled, which the |= below needs to build up bytes shared by several pixels.
    std::vector<std::uint8_t> rows(stride * height);
    for (LONG y = 0; y < height; ++y) {
        // Bottom-up rows are stored last first: picture row 0 goes to stored row 2.
        std::uint8_t* row = rows.data() + std::size_t(c.topDown ? y : height - 1 - y) * stride;
        for (LONG x = 0; x < width; ++x) {
            const std::uint32_t v = stored(c, x, y);
            if (c.bitCount <= 8) {
                const int perByte = 8 / c.bitCount;
                // The first pixel takes the highest bits. At 1 bit, x = 10 goes to byte 1 shifted
                // by 8 - 3 = 5; at 4 bits, x = 3 goes to the low half of byte 1.
                row[x / perByte] |= std::uint8_t(v << (8 - c.bitCount * (1 + x % perByte)));
            } else {
                // Copies the low bytes of v, which on a little-endian machine puts blue first, as
                // DIBs store it.
                std::memcpy(row + std::size_t(x) * c.bitCount / 8, &v, c.bitCount / 8);
            }
        }
    }
    return rows;
}

win::DibView viewOf(const SourceCase& c, const std::vector<std::uint8_t>& rows) {
    win::DibView view;
    view.width = width;
    view.height = height;
    view.bitCount = c.bitCount;
    view.topDown = c.topDown;
    view.stride = win::dibRowBytes(width, c.bitCount);
    // Borrowed: rows must outlive the view. It is the first stored row either way up; topDown
    // alone tells which picture row that is.
    view.bits = rows.data();
    if (c.bitCount <= 8)
        view.colors = table;
    view.masks = c.masks;
    return view;
}

// Cases that share a name differ in row order, which PrintTo adds. The 10-10-10 one has fields
// wider than 8 bits.
const SourceCase sourceCases[] = {
    {"1 bit", 1, {}, false},
    {"4 bits", 4, {}, true},
    {"8 bits", 8, {}, false},
    {"8 bits", 8, {}, true},
    {"16 bits 5-5-5", 16, win::defaultMasks(16), false},
    {"16-bit fields 5-6-5", 16, {0xF800, 0x07E0, 0x001F}, true},
    {"24 bits", 24, {}, false},
    {"24 bits", 24, {}, true},
    {"32 bits", 32, win::defaultMasks(32), false},
    {"32-bit fields blue first", 32, {0xFF, 0xFF00, 0xFF0000}, true},
    {"32-bit fields 10-10-10", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}, false},
};

class ConvertRows : public testing::TestWithParam<SourceCase> {};

TEST_P(ConvertRows, EveryPixelFormatGetsTheColoursUpright) {
    const SourceCase& c = GetParam();
    const auto rows = rowsOf(c);
    const win::DibView view = viewOf(c, rows);
    for (const PixelFormat format :
         {PixelFormat::Index8, PixelFormat::Bgr24, PixelFormat::Bgr32, PixelFormat::Opaque32}) {
        SCOPED_TRACE(int(format));
        const auto converter = win::DibConverter::make(view, format);
        // Indices can be had only from an indexed source; a colour source must be refused, and the
        // loop then moves on.
        ASSERT_EQ(converter.has_value(), format != PixelFormat::Index8 || c.bitCount <= 8);
        if (!converter)
            continue;
        const int bytes = win::pixelBytes(format);
        const std::size_t stride = std::size_t(width) * bytes + 3; // padding, cleared
        // Filled with 0xEE so that a byte the conversion leaves alone shows up, in the padding as
        // well.
        std::vector<std::uint8_t> out(stride * height, 0xEE);
        converter->convert(out.data(), stride, true);
        for (LONG y = 0; y < height; ++y) {
            const std::uint8_t* row = out.data() + std::size_t(y) * stride;
            for (LONG x = 0; x < width; ++x) {
                const std::uint8_t* p = row + std::size_t(x) * bytes;
                if (format == PixelFormat::Index8) {
                    // The raw index comes through even where the table has no entry for it.
                    ASSERT_EQ(p[0], stored(c, x, y)) << x << "," << y;
                    continue;
                }
                ASSERT_EQ((Colour{p[2], p[1], p[0]}), expected(c, x, y)) << x << "," << y;
                if (bytes == 4) {
                    // Bgr32 must have zero here, so the noise in a 32-bit source's top byte may
                    // not leak through.
                    ASSERT_EQ(p[3], format == PixelFormat::Opaque32 ? 0xFF : 0) << x << "," << y;
                }
            }
            EXPECT_EQ(row[stride - 1], 0);
        }
    }
}

// A part of a row: its pixels from the first byte given, nothing after them.
TEST_P(ConvertRows, APartOfARowWritesThatPartOnly) {
    const SourceCase& c = GetParam();
    const auto rows = rowsOf(c);
    for (const PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Opaque32}) {
        // The view is a temporary that ends with this statement; rows, which it points to, lives
        // on through the calls below.
        const auto converter = win::DibConverter::make(viewOf(c, rows), format);
        const int bytes = win::pixelBytes(format);
        // One pixel; eleven, an eight and three over; seven, short of an eight; and exactly eight
        // ending at the row's end. Odd starts fall in the middle of a byte at 1 and 4 bits.
        for (const auto& [left, right] :
             {std::pair{0, 1}, std::pair{3, 14}, std::pair{2, 9}, std::pair{29, 37}}) {
            std::vector<std::uint8_t> out(std::size_t(width) * 4, 0xEE);
            converter->convertRow(1, left, right, out.data());
            const std::size_t written = std::size_t(right - left) * bytes;
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (i >= written) {
                    ASSERT_EQ(out[i], 0xEE) << left << ".." << right << ", byte " << i;
                    continue;
                }
                // Byte 32 of 3..14 in Bgr24 is pixel 3 + 32 / 3 = 13, channel 32 % 3 = 2, red.
                const Colour e = expected(c, left + LONG(i / bytes), 1);
                const int want[4] = {e.blue, e.green, e.red, 0xFF};
                ASSERT_EQ(out[i], want[i % bytes]) << left << ".." << right << ", byte " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ConvertRows, testing::ValuesIn(sourceCases),
                         testsupport::PrintedName());

TEST(PaletteIndex, FindsTheFirstEntryOfAColourAndNothingElse) {
    const std::vector<RGBQUAD> palette = {
        {1, 2, 3, 0}, {9, 9, 9, 0}, {1, 2, 3, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}};
    // One object serves all the lookups in turn, so each also runs after whatever the earlier ones
    // left in it.
    win::PaletteIndex index(palette);
    // No index of this palette, so a find that reports success without writing is noticed.
    std::uint8_t found = 99;
    EXPECT_TRUE(index.find(0xFF030201, found)); // the top byte does not count
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(index.find(0x030201, found)); // the last colour found again
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(index.find(0x000000, found));
    EXPECT_EQ(found, 3);
    EXPECT_TRUE(index.find(0xFFFFFF, found));
    EXPECT_EQ(found, 4);
    // The first entry's colour with red and blue swapped, which must not match.
    EXPECT_FALSE(index.find(0x010203, found));
}

} // namespace
} // namespace wintest
