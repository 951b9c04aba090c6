// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/QtPainter.h"
#include "platform/vfw/DrawDibContext.h"
#include "platform/win/HandleTable.h"
#include "tests/platform/win/DibTestImages.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace vfw::test {
namespace {

using wintest::header;
using wintest::packedDib;

// Draws DIBs through a DrawDibContext and through the handle-based DrawDib calls, and checks the
// pixels that arrive. Most tests draw a gradient whose colours encode the pixel's position onto a
// plain background, so a shift, a wrong scale or a stray write shows up in the comparison. The
// targets are a plain image, a window with a clip box, and a surface with a moved origin. The
// later tests turn to palettes, realizing them, and the rules for handles.
constexpr QRgb background = 0xFF102030;

// A 24-bit DIB whose pixel (x, y) has red x * 10 and green y * 10.
std::vector<std::uint8_t> gradient(LONG width, LONG height) {
    // The pixel value is 0xRRGGBB: (3, 2) gives 0x1E1400. Each colour has to fit its byte, so
    // width and height can go up to 26.
    return packedDib(width, height, 24, {}, [](LONG x, LONG y) {
        return std::uint32_t(x * 10) << 16 | std::uint32_t(y * 10) << 8;
    });
}

// The colour gradient() gives at (x, y), with the opaque alpha that qRgb adds, so it can be
// compared with a pixel read from a target.
QRgb gradientAt(int x, int y) {
    return qRgb(x * 10, y * 10, 0);
}

// image has to stay declared before dc, which is built from it: members are initialized in the
// order of their declaration.
struct Target {
    win::Image image{20, 12};
    win::ImageDeviceContext dc{image};
    Target() { image.fill(background); }
};

class DrawDibContext : public testing::Test {
protected:
    // Declared before m_drawDib, which is constructed from it. The callback is empty because the
    // tests on this fixture do not look at broadcasts.
    win::SystemPalette m_system{[](HWND) {
    }};
    vfw::DrawDibContext m_drawDib{m_system};
    Target m_target;
};

TEST_F(DrawDibContext, NormalSizeAtTheDestination) {
    const auto dib = gradient(6, 4);
    // A source size of -1 by -1 takes the whole frame, here 6 by 4. Neither flag may keep the
    // frame from being drawn.
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(3, 2, 6, 4), header(dib), nullptr,
                               win::Rect(0, 0, -1, -1), DDF_BACKGROUNDPAL | DDF_NOTKEYFRAME));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            // The frame covers x 3 to 8 and y 2 to 5. Checking all 240 pixels also shows that
            // nothing around it was touched.
            const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
            ASSERT_EQ(m_target.image.pixel(x, y), inside ? gradientAt(x - 3, y - 2) : background)
                << x << "," << y;
        }
}

TEST_F(DrawDibContext, StretchingRepeatsPixelsWithoutSmoothing) {
    const auto dib = gradient(2, 2);
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 0, 8, 6), header(dib), nullptr,
                               win::Rect(0, 0, -1, -1), 0));
    // Each source pixel becomes a block 4 wide and 3 high, so integer division finds it: target
    // (5, 2) comes from source (1, 0). A blended colour would fail the exact comparison.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(m_target.image.pixel(x, y), gradientAt(x / 4, y / 3)) << x << "," << y;
}

TEST_F(DrawDibContext, ClippedAtTheTargetsEdgesAndToASourceRectangle) {
    const auto dib = gradient(6, 4);
    // Asks for columns 17 to 22 and rows -2 to 1, of which the 20 by 12 target has only columns 17
    // to 19 and rows 0 and 1.
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(17, -2, 6, 4), header(dib), nullptr,
                               win::Rect(0, 0, -1, -1), 0));
    // Two frame rows lie above the target, so its row 0 shows frame row 2.
    EXPECT_EQ(m_target.image.pixel(17, 0), gradientAt(0, 2));
    EXPECT_EQ(m_target.image.pixel(19, 1), gradientAt(2, 3));
    EXPECT_EQ(m_target.image.pixel(16, 0), background);
    EXPECT_EQ(m_target.image.pixel(17, 2), background);

    // Takes the 2 by 2 block that starts at (3, 1) in the frame, without scaling.
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 5, 2, 2), header(dib), nullptr,
                               win::Rect(3, 1, 2, 2), 0));
    EXPECT_EQ(m_target.image.pixel(0, 5), gradientAt(3, 1));
    EXPECT_EQ(m_target.image.pixel(1, 6), gradientAt(4, 2));
    EXPECT_EQ(m_target.image.pixel(2, 5), background);
}

TEST_F(DrawDibContext, DontDrawPreparesAndUpdateDrawsThePreparedFrame) {
    const auto dib = gradient(4, 4);
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 0, 4, 4), header(dib), nullptr,
                               win::Rect(0, 0, -1, -1), DDF_DONTDRAW));
    EXPECT_EQ(m_target.image.pixel(1, 1), background);
    // Drawn itself, this frame would turn the whole 4 by 4 area black. Pixel (3, 3) can match only
    // if DDF_UPDATE goes by the prepared frame and not by the DIB passed with it.
    const auto other = gradient(1, 1);
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 0, 4, 4), header(other), nullptr,
                               win::Rect(0, 0, -1, -1), DDF_UPDATE));
    EXPECT_EQ(m_target.image.pixel(3, 3), gradientAt(3, 3));
}

// A plain draw converts only what the target shows; an update with the frame converts the rest.
TEST_F(DrawDibContext, UpdateAfterADrawIntoASmallTargetShowsTheWholeFrame) {
    win::Image small(3, 2);
    win::ImageDeviceContext smallDc(small);
    const auto dib = gradient(16, 10);
    // The target shows only columns 5 to 7 and rows 4 and 5 of the frame, so its pixel (2, 1) is
    // frame pixel (7, 5).
    ASSERT_TRUE(m_drawDib.draw(&smallDc, win::Rect(-5, -4, 16, 10), header(dib), nullptr,
                               win::Rect(0, 0, -1, -1), 0));
    EXPECT_EQ(small.pixel(2, 1), gradientAt(7, 5));
    // The same frame, now placed so that all of it shows; a pixel still unconverted since the
    // first draw would fail below.
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 0, 16, 10), header(dib), nullptr,
                               win::Rect(0, 0, -1, -1), DDF_UPDATE));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(m_target.image.pixel(x, y), gradientAt(x, y)) << x << "," << y;
}

// A window's context: its capabilities describe the whole screen, its clip box the client area.
class WindowTarget final : public win::DeviceContext {
public:
    WindowTarget(win::Image& image, win::Rect clip)
        : m_image(image)
        , m_clip(clip) {}
    void paint(const win::Rect& dirty, const std::function<void(win::Painter&)>& draw) override {
        win::paintImage(m_image, dirty & m_clip, {0, 0}, draw);
    }
    // The screen is far larger than the frame, so only the clip box can tell the context how
    // little is shown.
    int deviceCaps(int index) const override {
        return index == HORZRES || index == VERTRES ? 4096 : 0;
    }
    win::Rect clipBox() const override { return m_clip; }

private:
    // Held by reference: the image must outlive the target.
    win::Image& m_image;
    win::Rect m_clip;
};

// Only the part inside the clip box is converted, stretched or not; the next frame's update of
// the whole target still shows all of it.
TEST_F(DrawDibContext, DrawingIntoAWindowConvertsWhatItsClipBoxShows) {
    const auto dib = gradient(16, 10);
    // The first destination keeps the frame's size and the second doubles it. Both start outside
    // the window, to the left and above.
    for (const win::Rect destination : {win::Rect(-5, -4, 16, 10), win::Rect(-10, -8, 32, 20)}) {
        win::Image window(20, 12);
        window.fill(background);
        WindowTarget target(window, win::Rect(2, 1, 3, 2));
        ASSERT_TRUE(
            m_drawDib.draw(&target, destination, header(dib), nullptr, win::Rect(0, 0, -1, -1), 0));
        const int scale = destination.width / 16;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                // Unscaled, window pixel (2, 1) shows frame pixel (7, 5); doubled, (2 + 10) / 2
                // and (1 + 8) / 2 make it (6, 4). Inside the clip the differences are not
                // negative, so the division rounds down.
                const QRgb expected =
                    inside ? gradientAt((x - destination.x) / scale, (y - destination.y) / scale)
                           : background;
                ASSERT_EQ(window.pixel(x, y), expected) << scale << ": " << x << "," << y;
            }
    }
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 0, 16, 10), header(dib), nullptr,
                               win::Rect(0, 0, -1, -1), DDF_UPDATE));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(m_target.image.pixel(x, y), gradientAt(x, y)) << x << "," << y;
}

// A control's surface: drawing goes through a painter moved to the client area and clipped to
// what is dirty there, or straight into its pixels; scaled by two it has only the painter.
class TranslatedTarget final : public win::DeviceContext {
public:
    TranslatedTarget(win::Image& image, win::Point origin, win::Rect clip, qreal scale)
        : m_image(image)
        , m_origin(origin)
        , m_clip(clip)
        , m_scale(scale) {}
    void paint(const win::Rect& dirty, const std::function<void(win::Painter&)>& draw) override {
        QImage image = vcl::qt::imageOf(m_image);
        QPainter painter(&image);
        // The clip is set before the painter is moved and scaled, so it is in image pixels and
        // needs the origin added by hand. Set later, it would be transformed along with the
        // drawing.
        painter.setClipRect(vcl::qt::toQRect((dirty & m_clip).translated(m_origin)));
        // Moving before scaling puts a logical point p at origin + p * scale; the other order
        // would scale the origin too.
        painter.translate(m_origin.x, m_origin.y);
        painter.scale(m_scale, m_scale);
        vcl::qt::QtPainter surface(painter);
        draw(surface);
    }
    bool writePixels(const win::Rect& dirty, const PixelWriter& write) override {
        // A scaled surface has no one-to-one pixels to hand out; false leaves the caller with
        // paint().
        if (m_scale != 1.0)
            return false;
        // Cut to the image as well, because a writer touches the pixels directly, with no painter
        // to clip it.
        const win::Rect changed = (dirty & m_clip).translated(m_origin) & m_image.rect();
        if (!changed.isEmpty())
            write(m_image, changed, m_origin);
        // An empty area counts as done: the result is true though the writer was not called.
        return true;
    }
    int deviceCaps(int) const override { return 0; }
    win::Rect clipBox() const override { return m_clip; }

private:
    win::Image& m_image;
    win::Point m_origin;
    win::Rect m_clip;
    qreal m_scale;
};

// At its own size the frame lands where a painter would have put it, cut to the clip, whether it
// goes straight into the target's pixels or through the context's buffer and a painter.
TEST_F(DrawDibContext, PlainDrawThroughAMovedPainterMatchesQtsPainting) {
    const auto dib = gradient(16, 10);
    for (const qreal scale : {1.0, 2.0}) {
        for (const win::Rect destination : {win::Rect(1, 1, 16, 10), win::Rect(-5, -3, 16, 10)}) {
            win::Image window(30, 24, win::ImageFormat::Argb32Premultiplied);
            window.fill(background);
            const win::Point origin{2, 3};
            // With the origin at (2, 3), this clip covers window columns 2 to 10 and rows 3 to 9.
            const win::Rect clip(0, 0, 9, 7);
            TranslatedTarget target(window, origin, clip, scale);
            ASSERT_TRUE(m_drawDib.draw(&target, destination, header(dib), nullptr,
                                       win::Rect(0, 0, -1, -1), 0));
            const QRect qtClip = vcl::qt::toQRect(clip);
            const QRect qtDestination = vcl::qt::toQRect(destination);
            for (int y = 0; y < window.height(); ++y)
                for (int x = 0; x < window.width(); ++x) {
                    const QPoint client = QPoint(x, y) - QPoint(origin.x, origin.y);
                    // Undoes the surface's scaling. std::floor matters left of and above the
                    // origin: at scale 2, client -1 belongs to logical -1, while a cast alone
                    // would give 0.
                    const QPoint logical(int(std::floor(client.x() / scale)),
                                         int(std::floor(client.y() / scale)));
                    // The clip is tested in client pixels, the destination in logical ones. At
                    // scale 2, client (8, 6) is logical (4, 3), which is frame pixel (3, 2) when
                    // the destination starts at (1, 1).
                    const bool inside = qtClip.contains(client) && qtDestination.contains(logical);
                    const QPoint pixel = logical - qtDestination.topLeft();
                    ASSERT_EQ(window.pixel(x, y),
                              inside ? gradientAt(pixel.x(), pixel.y()) : background)
                        << scale << " " << destination.x << ": " << x << "," << y;
                }
        }
    }
}

TEST_F(DrawDibContext, PaletteIsTheLastEightBitFramesTable) {
    EXPECT_EQ(m_drawDib.palette(), nullptr);
    // RGBQUAD starts with blue, so the entry {7, 8, 9} is red 9, green 8, blue 7.
    const std::vector<RGBQUAD> table{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    const auto indexed = packedDib(3, 1, 8, table, [](LONG x, LONG) { return std::uint32_t(x); });
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 0, 3, 1), header(indexed), nullptr,
                               win::Rect(0, 0, -1, -1), 0));
    EXPECT_EQ(m_target.image.pixel(2, 0), qRgb(9, 8, 7));
    const auto check = [&] {
        // Fetched anew on each call, as the second check follows another draw.
        const HPALETTE palette = m_drawDib.palette();
        // A failed ASSERT_ leaves only this lambda, but does so before the entries are indexed.
        ASSERT_NE(palette, nullptr);
        ASSERT_EQ(palette->entries.size(), 3u);
        EXPECT_EQ(palette->entries[1].rgbRed, 6);
        EXPECT_EQ(palette->entries[2].rgbBlue, 7);
    };
    check();
    const auto trueColour = gradient(2, 2);
    ASSERT_TRUE(m_drawDib.draw(&m_target.dc, win::Rect(0, 0, 2, 2), header(trueColour), nullptr,
                               win::Rect(0, 0, -1, -1), 0));
    check(); // a 24-bit frame leaves the palette as it was
}

TEST(DrawDibRealize, ForegroundChangesBroadcastOnceBackgroundNever) {
    std::vector<HWND> broadcasts;
    // The callback holds broadcasts by reference, so broadcasts is declared first and outlives
    // system.
    win::SystemPalette system([&](HWND window) { broadcasts.push_back(window); });
    vfw::DrawDibContext drawDib(system);
    win::Image image(4, 4);
    win::ImageDeviceContext dc(image);
    EXPECT_EQ(drawDib.realize(&dc, false), 0u); // no palette yet

    std::vector<RGBQUAD> table(16);
    // Blue is i * 16, which still fits a byte at entry 15: 240, the value looked for at the end.
    for (int i = 0; i < 16; ++i)
        table[static_cast<std::size_t>(i)] = {BYTE(i * 16), BYTE(i), 200, 0};
    const auto dib = packedDib(4, 4, 8, table, [](LONG x, LONG y) { return std::uint32_t(x + y); });
    // Preparing the frame is enough to give the context its palette; nothing has to be painted.
    ASSERT_TRUE(drawDib.draw(&dc, win::Rect(0, 0, 4, 4), header(dib), nullptr,
                             win::Rect(0, 0, -1, -1), DDF_DONTDRAW));
    // Tried while the palette is not yet in place, so the 0 cannot come from there being nothing
    // left to change.
    EXPECT_EQ(drawDib.realize(&dc, true), 0u);
    EXPECT_TRUE(broadcasts.empty());
    EXPECT_EQ(drawDib.realize(&dc, false), 16u);
    EXPECT_EQ(broadcasts, std::vector<HWND>{dc.window()});
    EXPECT_EQ(drawDib.realize(&dc, false), 0u); // already in place: nothing changes, no message
    EXPECT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(system.entries()[15].rgbBlue, 240);
}

TEST(DrawDibApi, HandlesAreSixteenBitAndDieOnClose) {
    const HDRAWDIB a = DrawDibOpen();
    const HDRAWDIB b = DrawDibOpen();
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    win::Image image(8, 8);
    image.fill(background);
    win::ImageDeviceContext dc(image);
    auto dib = gradient(8, 8);
    EXPECT_TRUE(DrawDibDraw(a, &dc, 0, 0, 8, 8, reinterpret_cast<LPBITMAPINFOHEADER>(dib.data()),
                            nullptr, 0, 0, -1, -1, 0));
    EXPECT_EQ(image.pixel(5, 6), gradientAt(5, 6));
    EXPECT_TRUE(DrawDibClose(a));
    // The second close must fail, and so must the other calls made below with the dead handle.
    EXPECT_FALSE(DrawDibClose(a));
    EXPECT_FALSE(DrawDibDraw(a, &dc, 0, 0, 8, 8, reinterpret_cast<LPBITMAPINFOHEADER>(dib.data()),
                             nullptr, 0, 0, -1, -1, 0));
    EXPECT_EQ(DrawDibGetPalette(a), nullptr);
    EXPECT_EQ(DrawDibRealize(a, &dc, FALSE), 0u);
    // b is still open, so this failure comes from the null header alone.
    EXPECT_FALSE(DrawDibDraw(b, &dc, 0, 0, 8, 8, nullptr, nullptr, 0, 0, -1, -1, 0));
    EXPECT_TRUE(DrawDibClose(b));
}

// Every DrawDib call given a handle that names no context: none, one closed before another was
// opened, and a live handle of another kind. Each fails and leaves the live context working.
TEST(DrawDibApi, RefusesNullStaleAndForeignHandles) {
    const HDRAWDIB closed = DrawDibOpen();
    // Closed before live is opened: if the number were reused at once, closed would equal live and
    // the calls below would succeed.
    ASSERT_TRUE(DrawDibClose(closed));
    const HDRAWDIB live = DrawDibOpen();
    struct Other {};
    // Narrow, so that the cast to HDRAWDIB keeps the value. The handle is then a live one in the
    // table, and only its type can get it refused.
    const auto foreign = static_cast<HDRAWDIB>(win::HandleTable::instance().add<Other>(
        std::make_shared<Other>(), win::HandleWidth::Narrow));
    ASSERT_NE(foreign, 0);
    win::Image image(8, 8);
    image.fill(background);
    win::ImageDeviceContext dc(image);
    auto dib = gradient(8, 8);
    auto* header = reinterpret_cast<LPBITMAPINFOHEADER>(dib.data());
    // Each entry reduces its call's result to true for success, so one loop can expect false from
    // them all.
    const std::pair<const char*, std::function<bool(HDRAWDIB)>> calls[] = {
        {"DrawDibDraw",
         [&](HDRAWDIB h) {
             return DrawDibDraw(h, &dc, 0, 0, 8, 8, header, nullptr, 0, 0, -1, -1, 0) != FALSE;
         }},
        {"DrawDibRealize",
         [&](HDRAWDIB h) {
             return DrawDibRealize(h, &dc, FALSE) != 0;
         }},
        {"DrawDibGetPalette",
         [](HDRAWDIB h) {
             return DrawDibGetPalette(h) != nullptr;
         }},
        {"DrawDibClose",
         [](HDRAWDIB h) {
             return DrawDibClose(h) != FALSE;
         }},
    };
    for (const auto& [name, call] : calls) {
        for (const HDRAWDIB bad : {HDRAWDIB{0}, closed, foreign}) {
            EXPECT_FALSE(call(bad)) << name << " with handle " << bad;
        }
    }
    // No refused draw reached the image; the live handle then draws to this same pixel.
    EXPECT_EQ(image.pixel(5, 6), background);
    EXPECT_TRUE(DrawDibDraw(live, &dc, 0, 0, 8, 8, header, nullptr, 0, 0, -1, -1, 0));
    EXPECT_EQ(image.pixel(5, 6), gradientAt(5, 6));
    EXPECT_TRUE(DrawDibClose(live));
    // The foreign object is still registered, although DrawDibClose was tried on its handle.
    // Releasing it also takes it out of the shared table.
    EXPECT_TRUE(win::HandleTable::instance().release<Other>(foreign).has_value());
}

} // namespace
} // namespace vfw::test
