// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/DibImage.h"

#include "tests/platform/win/DibTestImages.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <span>
#include <sys/mman.h>
#include <unistd.h>

namespace wintest {
namespace {

// An opaque pixel as images hold it.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Masking each channel to 8 bits keeps it out of its neighbour's bits; the top byte is set to
    // 0xFF whatever is passed.
    return 0xFF000000u | (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

// RGBQUAD is stored blue, green, red, reserved, so {255, 0, 0, 0} is blue. The index patterns
// below stay under 4 to match its four entries.
const std::vector<RGBQUAD> table4 = {
    {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}; // black, blue, green, red

struct DepthCase {
    WORD bitCount;
    bool topDown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DepthCase.
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.bitCount << " bits " << (c.topDown ? "top-down" : "bottom-up");
}

class ConvertDib : public testing::TestWithParam<DepthCase> {};

// A pattern whose every pixel differs from its neighbours' shows rows upside down or shifted.
TEST_P(ConvertDib, PixelsLandUprightInRgb32) {
    // Plain variables: clang before 16 cannot capture a structured binding in a lambda.
    const WORD bitCount = GetParam().bitCount;
    const bool topDown = GetParam().topDown;
    const bool indexed = bitCount <= 8;
    // Takes x and y from the top left of the picture, whichever way up the rows are stored. It
    // both fills the DIB and gives the expected pixels.
    const auto pattern = [&](LONG x, LONG y) -> std::uint32_t {
        if (indexed)
            return std::uint32_t((x + 2 * y) % (bitCount == 1 ? 2 : 4));
        // Pixel (6, 2) is 18 << 10 | 10 << 5 | 31, that is 0x495F.
        if (bitCount == 16) // 5-5-5: red 0x7C00
            return std::uint32_t(((x * 3) & 31) << 10 | ((y * 5) & 31) << 5 | 31);
        // At most 6 * 40 = 240 and 2 * 50 = 100, so no channel carries into the next.
        return std::uint32_t(x * 40) << 16 | std::uint32_t(y * 50) << 8 | 7u;
    };
    // Seven pixels do not fill whole bytes at 1 and 4 bits, and leave row padding at 8, 16 and 24
    // bits (21 bytes stored as 24).
    const auto dib =
        packedDib(7, 3, bitCount, indexed ? table4 : std::vector<RGBQUAD>{}, pattern, topDown);
    // Starts empty: the conversion itself has to give it the DIB's size, which the size check
    // below confirms.
    win::Image image;
    ASSERT_TRUE(win::convertDib(*win::parseDib(*header(dib)), image));
    ASSERT_EQ(image.size(), (win::Size{7, 3}));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
            const std::uint32_t v = pattern(x, y);
            std::uint32_t expected;
            if (indexed) {
                const RGBQUAD c = table4[v];
                expected = rgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
            } else if (bitCount == 16) {
                // Widens 5 bits to 8 by repeating the top bits below: 18 gives 144 | 4 = 148, and
                // 31 gives 248 | 7 = 255, so full intensity stays full.
                const auto five = [](std::uint32_t c) {
                    return int(c << 3 | c >> 2);
                };
                expected = rgb(five(v >> 10 & 31), five(v >> 5 & 31), five(v & 31));
            } else {
                expected = rgb(int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255));
            }
            ASSERT_EQ(image.pixel(x, y), expected) << bitCount << " bits at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ConvertDib,
                         testing::Values(DepthCase{1, false}, DepthCase{4, false},
                                         DepthCase{8, false}, DepthCase{8, true},
                                         DepthCase{16, false}, DepthCase{24, false},
                                         DepthCase{24, true}, DepthCase{32, false}),
                         testsupport::PrintedName());

// Bytes that end where an inaccessible page begins: a read past them faults.
class GuardedBytes {
public:
    explicit GuardedBytes(std::span<const std::uint8_t> bytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // The bytes rounded up to whole pages, plus one page for the guard. With 4096-byte pages,
        // 240 bytes take 8192 and start at offset 3856.
        m_size = (bytes.size() + page - 1) / page * page + page;
        m_base = static_cast<std::uint8_t*>(
            mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // mmap reports failure as MAP_FAILED, not null. Throwing here skips the destructor, so
        // nothing is unmapped that was never mapped.
        if (m_base == MAP_FAILED)
            throw std::bad_alloc();
        mprotect(m_base + m_size - page, page, PROT_NONE);
        // Placed by its end, not its start: the last byte touches the guard page, so the start may
        // have any alignment. Reads before the start are not caught within the same page.
        m_data = m_base + m_size - page - bytes.size();
        std::memcpy(m_data, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { munmap(m_base, m_size); }
    // The mapping has one owner; a copy would unmap the same pages a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const std::uint8_t* data() const { return m_data; }

private:
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_data = nullptr;
    // Length of the whole mapping, guard page included, as munmap needs it.
    std::size_t m_size = 0;
};

// 24-bit rows are read eight pixels and then a word at a time while the read stays inside the
// row: widths with every padding (none, one, two or three bytes) and every number of pixels
// left after the eights, and every region of a row, with the pixels outside it left alone. The
// rows end where an inaccessible page begins, so a read past them faults.
TEST(ConvertDib, TwentyFourBitRowsOfEveryPaddingAndRegion) {
    constexpr std::uint32_t untouched = 0xFF0000FF;
    // Green is 1 or 61, never 0 as in the untouched colour, so a pixel the conversion skipped
    // cannot pass for a converted one.
    const auto pattern = [](LONG x, LONG y) {
        return std::uint32_t((x * 25 + 3) & 255) << 16 | std::uint32_t((y * 60 + 1) & 255) << 8 |
               std::uint32_t((255 - x * 20) & 255);
    };
    for (LONG width = 1; width <= 40; ++width) {
        const auto dib = packedDib(width, 2, 24, {}, pattern);
        const std::uint8_t* bits = win::parseDib(*header(dib))->bits;
        // Only the pixel rows are copied, from the first stored row to the end of the DIB. The
        // header is still read from dib, and the second argument of parseDib points the view at
        // the guarded copy.
        const GuardedBytes rows({bits, dib.data() + dib.size()});
        const auto view = win::parseDib(*header(dib), rows.data());
        // Every non-empty span of the row: width * (width + 1) / 2 of them, 820 at width 40.
        for (LONG left = 0; left < width; ++left)
            for (LONG right = left + 1; right <= width; ++right) {
                // A fresh image for each span, so pixels written for an earlier one cannot hide a
                // missing or stray write.
                win::Image image(int(width), 2);
                image.fill(untouched);
                const bool whole = left == 0 && right == width;
                const win::Rect region(int(left), 0, int(right - left), 2);
                // The full row is asked for without a region and every other span with one, so
                // both ways of calling are covered. A region's pixels keep their own x in the
                // image, which is why the check below compares at the same x.
                ASSERT_TRUE(
                    win::convertDib(*view, image, whole ? std::nullopt : std::optional(region)));
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < width; ++x) {
                        const std::uint32_t v = pattern(x, y);
                        const std::uint32_t expected =
                            x < left || x >= right
                                ? untouched
                                : rgb(int(v >> 16), int(v >> 8 & 255), int(v & 255));
                        ASSERT_EQ(image.pixel(x, y), expected)
                            << "width " << width << ", " << left << ".." << right << " at " << x
                            << "," << y;
                    }
            }
    }
}

// Drawn straight into an image: the region's pixels land at the given point, whatever the row
// order and depth, and every other pixel of the image keeps what it held.
TEST(DrawDibIntoImage, RegionLandsAtThePointAndNothingElseChanges) {
    constexpr std::uint32_t untouched = 0xFF0000FF;
    // Blue is 0x11 here, against 0xFF in the untouched colour, so a skipped pixel of a colour DIB
    // shows.
    const auto pattern = [](LONG x, LONG y) {
        return std::uint32_t(x * 30 + 5) << 16 | std::uint32_t(y * 40 + 9) << 8 | 0x11u;
    };
    const auto indexed = [](LONG x, LONG y) {
        return std::uint32_t((x + y) % 4);
    };
    using enum win::ImageFormat;
    struct Case {
        WORD bitCount;
        bool topDown;
        win::ImageFormat format;
        win::Rect region;
        win::Point at;
    };
    // The second case takes DIB columns 2 to 5 and rows 1 to 3 to image columns 5 to 8 and rows 2
    // to 4. The fourth ends exactly at the image's right edge, 8 + 4 = 12, which still fits.
    const Case cases[] = {
        {24, false, Rgb32, {0, 0, 7, 5}, {0, 0}},
        {24, false, Rgb32, {2, 1, 4, 3}, {5, 2}},
        {24, true, Argb32Premultiplied, {1, 2, 6, 3}, {0, 4}},
        {8, false, Rgb32, {3, 0, 4, 5}, {8, 1}},
        {32, true, Rgb32, {0, 4, 7, 1}, {4, 6}},
    };
    for (const Case& c : cases) {
        const bool byIndex = c.bitCount <= 8;
        // The two patterns are lambdas of different types, so the choice is made between whole
        // calls rather than between arguments.
        const auto dib = byIndex ? packedDib(7, 5, c.bitCount, table4, indexed, c.topDown)
                                 : packedDib(7, 5, c.bitCount, {}, pattern, c.topDown);
        win::Image image(12, 8, c.format);
        image.fill(untouched);
        ASSERT_TRUE(win::drawDib(*win::parseDib(*header(dib)), image, c.at, c.region));
        const auto contains = [](const win::Rect& r, win::Point p) {
            return r.contains({p.x, p.y, 1, 1});
        };
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Undoes the move to find the DIB pixel shown at (x, y). In the second case image
                // pixel (6, 3) comes from (6 - 5 + 2, 3 - 2 + 1) = (3, 2), whose colour is
                // 0xFF5F5911.
                const win::Point from = win::Point{x, y} - c.at + c.region.topLeft();
                std::uint32_t expected = untouched;
                if (contains(c.region, from) &&
                    contains(win::Rect(c.at, c.region.size()), {x, y})) {
                    const std::uint32_t v = byIndex ? 0 : pattern(from.x, from.y);
                    // Looked up for colour DIBs too, though used only for indexed ones. It must
                    // stay inside the region check: a negative coordinate could make the remainder
                    // negative and the index huge.
                    const RGBQUAD t = table4[indexed(from.x, from.y)];
                    expected = byIndex ? rgb(t.rgbRed, t.rgbGreen, t.rgbBlue)
                                       : rgb(int(v >> 16), int(v >> 8 & 255), int(v & 255));
                }
                ASSERT_EQ(image.pixel(x, y), expected)
                    << c.bitCount << " bits, region " << c.region.x << "," << c.region.y << " at "
                    << x << "," << y;
            }
    }
}

TEST(DrawDibIntoImage, RefusesWhatDoesNotFitAndLeavesTheImage) {
    const auto dib = packedDib(4, 4, 24, {}, [](LONG, LONG) { return 0x123456u; });
    const auto view = *win::parseDib(*header(dib));
    win::Image image(6, 6);
    image.fill(0xFF0000FF);
    // Taken after the fill, so the last check compares against the state before any draw.
    const win::Image before = image;
    // Colours not premultiplied by their alpha are not written as opaque pixels.
    win::Image straight(6, 6, win::ImageFormat::Argb32);
    // The region and point fit here, so the image's format is the only ground for refusal.
    EXPECT_FALSE(win::drawDib(view, straight, {0, 0}, {0, 0, 4, 4}));
    // Past the DIB: 1 + 4 = 5 of its 4 columns and rows.
    EXPECT_FALSE(win::drawDib(view, image, {0, 0}, {1, 1, 4, 4}));
    // Past the image: 3 + 4 = 7 of its 6 columns.
    EXPECT_FALSE(win::drawDib(view, image, {3, 0}, {0, 0, 4, 4}));
    // Off the left edge: the draw is refused whole, not clipped to the column that would fit.
    EXPECT_FALSE(win::drawDib(view, image, {-1, 0}, {0, 0, 2, 2}));
    // An empty region counts as success and draws nothing.
    EXPECT_TRUE(win::drawDib(view, image, {0, 0}, {}));
    EXPECT_EQ(image, before);
}

} // namespace
} // namespace wintest
