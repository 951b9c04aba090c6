// A control's canvas is a persistent surface: drawing into its device context outside a paint
// cycle shows at the next pass of the event loop without erasing; only invalidation repaints.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"

#include <QScreen>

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
        QWidget* top = form->widget();
        const QPoint p = panel->widget()->mapTo(top, QPoint(x, y));
        return top->screen()
            ->grabWindow(top->winId(), p.x(), p.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    }

    CountingPanel* panel = nullptr;
};

TEST_F(SurfaceTest, DrawingOutsideThePaintCycleShowsAtTheNextPassWithoutErasing) {
    showForm();
    const int paints = panel->paints;
    ASSERT_GE(paints, 1);
    HDC dc = panel->Canvas()->Handle();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->window(), panel->Handle());

    dc->paint(QRect(10, 10, 20, 20), [](QPainter& p) { p.fillRect(0, 0, 100, 100, Qt::red); });
    EXPECT_EQ(shownAt(15, 15), QColor(Qt::black)); // not shown before the event loop runs
    pump();
    EXPECT_EQ(shownAt(15, 15), QColor(Qt::red));
    EXPECT_EQ(shownAt(5, 5), QColor(Qt::black)); // clipped to what the caller declared
    EXPECT_EQ(panel->paints, paints);

    // A second frame drawn over part of the first leaves the rest of it.
    dc->paint(QRect(20, 20, 20, 20), [](QPainter& p) { p.fillRect(20, 20, 20, 20, Qt::blue); });
    pump();
    EXPECT_EQ(shownAt(15, 15), QColor(Qt::red));
    EXPECT_EQ(shownAt(25, 25), QColor(Qt::blue));
    EXPECT_EQ(panel->paints, paints);

    // An expose shows the surface again; only invalidation runs the paint cycle.
    panel->widget()->update();
    pump();
    EXPECT_EQ(shownAt(25, 25), QColor(Qt::blue));
    EXPECT_EQ(panel->paints, paints);
    panel->Invalidate();
    pump();
    EXPECT_EQ(panel->paints, paints + 1);
    EXPECT_EQ(shownAt(25, 25), QColor(Qt::black));
}

TEST_F(SurfaceTest, RepaintRunsThePaintCycleAtOnce) {
    showForm();
    const int paints = panel->paints;
    panel->Repaint();
    EXPECT_EQ(panel->paints, paints + 1);
    panel->SetColor(clWhite);
    panel->Update();
    EXPECT_EQ(panel->paints, paints + 2);
    EXPECT_EQ(panel->surface().pixelColor(50, 50), QColor(Qt::white));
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
    EXPECT_EQ(dc->clipBox(), QRect(0, 0, 100, 80));
    panel->SetBounds(0, 0, 30, 20);
    EXPECT_EQ(dc->clipBox(), QRect(0, 0, 30, 20));
}

} // namespace
