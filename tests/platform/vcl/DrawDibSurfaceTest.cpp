// SPDX-License-Identifier: GPL-3.0-or-later
// DrawDib on a real control: a palettized frame drawn into the control's device context outside
// a paint cycle shows at the next pass of the event loop, stretched without smoothing, and a
// foreground realisation of its palette reaches the top-level form as WM_PALETTECHANGED.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/qt/QtWindow.h"
#include "platform/vfw/drawdib.h"

#include <QScreen>
#include <array>
#include <cstring>

using namespace vcl;

namespace {

// A packed 8-bit DIB of 2 x 2 pixels (rows of 4 bytes, bottom-up) with colours 0..3 of `table`.
std::vector<std::uint8_t> fourColourDib(const std::array<RGBQUAD, 4>& table) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    h.biClrUsed = 4;
    std::vector<std::uint8_t> dib(sizeof h + sizeof table + 8);
    std::memcpy(dib.data(), &h, sizeof h);
    std::memcpy(dib.data() + sizeof h, table.data(), sizeof table);
    const std::uint8_t bits[8] = {2, 3, 0, 0, 0, 1, 0, 0}; // bottom row first
    std::memcpy(dib.data() + sizeof h + sizeof table, bits, sizeof bits);
    return dib;
}

TEST(DrawDibSurface, AFrameDrawnIntoAControlShowsAndItsPaletteReachesTheForm) {
    auto* form = new PaletteListener<TForm>(Application);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    auto* display = new TPanel(form);
    display->SetBevelOuter(bvNone);
    display->SetColor(clBlack);
    display->SetBounds(0, 0, 200, 100);
    display->SetParent(form);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::qt::widgetOf(*form)));
    testsupport::showChanges();

    const std::array<RGBQUAD, 4> table{RGBQUAD{0, 0, 255, 0}, RGBQUAD{0, 255, 0, 0},
                                       RGBQUAD{255, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    auto dib = fourColourDib(table);
    const HDRAWDIB dd = DrawDibOpen();
    HDC dc = display->Canvas()->Handle();
    ASSERT_TRUE(DrawDibDraw(dd, dc, 20, 10, 40, 40,
                            reinterpret_cast<LPBITMAPINFOHEADER>(dib.data()), nullptr, 0, 0, -1, -1,
                            0));
    testsupport::showChanges();
    QWidget* top = vcl::qt::widgetOf(*form);
    const auto shown = [&](int x, int y) {
        const QPoint p = vcl::qt::widgetOf(*display)->mapTo(top, QPoint(x, y));
        return top->screen()
            ->grabWindow(top->winId(), p.x(), p.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    };
    struct Probe {
        int x, y;
        QColor colour;
    };
    for (const Probe& p : {Probe{20, 10, Qt::red}, Probe{39, 29, Qt::red}, Probe{40, 10, Qt::green},
                           Probe{20, 30, Qt::blue}, Probe{59, 49, Qt::white},
                           Probe{19, 10, Qt::black}, Probe{60, 49, Qt::black}})
        EXPECT_EQ(shown(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Background realisation first: nothing is told; then the foreground one changes entries.
    form->changed.clear();
    EXPECT_EQ(DrawDibRealize(dd, dc, TRUE), 0u);
    EXPECT_TRUE(form->changed.empty());
    EXPECT_GT(DrawDibRealize(dd, dc, FALSE), 0u); // no other test realises these colours
    EXPECT_EQ(form->changed, std::vector<WPARAM>{static_cast<WPARAM>(display->Handle())});
    form->changed.clear();
    EXPECT_EQ(DrawDibRealize(dd, dc, FALSE), 0u) << "the same palette again changes nothing";
    EXPECT_TRUE(form->changed.empty());
    DrawDibClose(dd);
    FreeAndNil(form);
}

} // namespace
