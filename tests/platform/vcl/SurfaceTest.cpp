// SPDX-License-Identifier: GPL-3.0-or-later
// A control's canvas is a persistent surface: drawing into its device context outside a paint
// cycle shows without erasing, at the next pass of the event loop or, when it comes faster than
// the screen refreshes, once a frame; only invalidation repaints.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QScreen>
#include <chrono>

using namespace vcl;

namespace {

class CountingPanel : public TPanel {
public:
    using TPanel::TPanel;
    int paints = 0;

protected:
    void WMPaint(TWMPaint& message) override {
        TPanel::WMPaint(message);
        ++paints;
    }
};

class SurfaceTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        panel = new CountingPanel(form);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clBlack);
        panel->SetBounds(0, 0, 100, 80);
        panel->SetParent(form);
    }

    // What the window shows on screen (the offscreen platform's backing store).
    QColor shownAt(int x, int y) const {
        QWidget* top = vcl::qt::widgetOf(*form);
        const QPoint p = vcl::qt::widgetOf(*panel)->mapTo(top, QPoint(x, y));
        return top->screen()
            ->grabWindow(top->winId(), p.x(), p.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    }

    CountingPanel* panel = nullptr;
};

TEST_F(SurfaceTest, DrawingOutsideThePaintCycleShowsWithoutErasing) {
    showForm();
    const int paints = panel->paints;
    ASSERT_GE(paints, 1);
    HDC dc = panel->Canvas()->Handle();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->window(), panel->Handle());

    pump(); // a frame with nothing to show: a drawing then shows at the next pass
    dc->paint({10, 10, 20, 20}, [](win::Painter& p) { p.fillRect({0, 0, 100, 100}, 0xFFFF0000); });
    EXPECT_EQ(shownAt(15, 15), QColor(Qt::black)); // not shown before the event loop runs
    Application->ProcessMessages();
    EXPECT_EQ(shownAt(15, 15), QColor(Qt::red));
    pump();
    EXPECT_EQ(shownAt(15, 15), QColor(Qt::red));
    EXPECT_EQ(shownAt(5, 5), QColor(Qt::black)); // clipped to what the caller declared
    EXPECT_EQ(panel->paints, paints);

    // A second frame drawn over part of the first leaves the rest of it.
    dc->paint({20, 20, 20, 20}, [](win::Painter& p) { p.fillRect({20, 20, 20, 20}, 0xFF0000FF); });
    pump();
    EXPECT_EQ(shownAt(15, 15), QColor(Qt::red));
    EXPECT_EQ(shownAt(25, 25), QColor(Qt::blue));
    EXPECT_EQ(panel->paints, paints);

    // An expose shows the surface again; only invalidation runs the paint cycle.
    vcl::qt::widgetOf(*panel)->update();
    pump();
    EXPECT_EQ(shownAt(25, 25), QColor(Qt::blue));
    EXPECT_EQ(panel->paints, paints);
    panel->Invalidate();
    pump();
    EXPECT_EQ(panel->paints, paints + 1);
    EXPECT_EQ(shownAt(25, 25), QColor(Qt::black));
}

// Drawing in a loop far faster than the screen refreshes shows once a frame, the last drawing
// within a frame of the end; the passes of the loop meanwhile cost no repaint.
TEST_F(SurfaceTest, DrawingFasterThanTheScreenShowsOnceAFrame) {
    showForm();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    vcl::qt::widgetOf(*panel)->installEventFilter(&counter);
    const int paintCycles = panel->paints;
    HDC dc = panel->Canvas()->Handle();
    const auto start = std::chrono::steady_clock::now();
    int drawn = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        const std::uint32_t colour = ++drawn % 2 ? 0xFFFF0000 : 0xFF0000FF;
        dc->paint({0, 0, 100, 80}, [&](win::Painter& p) { p.fillRect({0, 0, 100, 80}, colour); });
        Application->ProcessMessages();
    }
    ASSERT_GT(drawn, 100);
    // 200 ms of a 60 Hz screen is 12 frames; a stall of the machine only makes fewer.
    EXPECT_LE(counter.paints, 15) << drawn << " drawings";
    EXPECT_GE(counter.paints, 2);
    pump();
    EXPECT_EQ(shownAt(50, 40), QColor(drawn % 2 ? Qt::red : Qt::blue));
    EXPECT_EQ(panel->paints, paintCycles);
    vcl::qt::widgetOf(*panel)->removeEventFilter(&counter);
}

TEST_F(SurfaceTest, RepaintRunsThePaintCycleAtOnce) {
    showForm();
    const int paints = panel->paints;
    panel->Repaint();
    EXPECT_EQ(panel->paints, paints + 1);
    panel->SetColor(clWhite);
    panel->Update();
    EXPECT_EQ(panel->paints, paints + 2);
    EXPECT_EQ(vcl::qt::surfaceOf(*panel).pixelColor(50, 50), QColor(Qt::white));
}

TEST_F(SurfaceTest, DeviceCapsDescribeATrueColourScreen) {
    HDC dc = panel->Canvas()->Handle();
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(GetDeviceCaps(dc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
}

// What drawing can reach is the control's own client area, however large the screen.
TEST_F(SurfaceTest, ClipBoxIsTheClientArea) {
    HDC dc = panel->Canvas()->Handle();
    EXPECT_EQ(dc->clipBox(), win::Rect(0, 0, 100, 80));
    panel->SetBounds(0, 0, 30, 20);
    EXPECT_EQ(dc->clipBox(), win::Rect(0, 0, 30, 20));
}

} // namespace
