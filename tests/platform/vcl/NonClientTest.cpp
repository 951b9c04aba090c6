// SPDX-License-Identifier: GPL-3.0-or-later
// The frame that window styles give a child window: widths, default hit codes, dragging by the
// caption and by the sizing frame, and a window made again with new creation parameters.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtWindow.h"

using namespace vcl;

namespace {

// A panel whose window gets extra style bits, and whose client area can act as a caption.
class StyledPanel : public TPanel {
public:
    using TPanel::TPanel;
    // CreateParams reads this and extraExStyle while a window is being made, so a change to either
    // has no effect on an existing window until RecreateWnd runs; restyle does both steps.
    DWORD extraStyle = 0;
    DWORD extraExStyle = 0;
    bool clientIsCaption = false;
    // This and sizes go up after the base handler has run, so a test zeroes them just before the
    // action it wants to count.
    int moves = 0;
    int sizes = 0;

protected:
    // The base class fills the parameters first and the extra bits are ORed in afterwards, so a
    // test can add style bits this way but cannot take any away.
    void CreateParams(TCreateParams& params) override {
        TPanel::CreateParams(params);
        params.Style |= extraStyle;
        params.ExStyle |= extraExStyle;
    }
    // The base class decides first and just its HTCLIENT answer is replaced, so frame codes such
    // as HTLEFT still get through. The flag is read at each hit test, so setting it needs no new
    // window.
    void WMNCHitTest(TWMNCHitTest& message) override {
        TPanel::WMNCHitTest(message);
        if (clientIsCaption && message.Result == HTCLIENT)
            message.Result = HTCAPTION;
    }
    void WMMove(TWMMove& message) override {
        TPanel::WMMove(message);
        ++moves;
    }
    void WMSize(TWMSize& message) override {
        TPanel::WMSize(message);
        ++sizes;
    }
};

// Places one 120 by 80 panel at (50, 40) in the form. The probe points, pixel positions and
// expected bounds in the tests are worked out from these numbers, so a change here means
// recalculating them.
class NonClientTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        panel = new StyledPanel(form);
        // With no bevel and a white face, the pixel just inside the frame is plain white and can't
        // be mistaken for part of the frame.
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clWhite);
        panel->SetBounds(50, 40, 120, 80);
        panel->SetParent(form);
    }

    // Takes a point measured from the outer corner of the window, frame included, and maps it to
    // the screen because WM_NCHITTEST carries screen coordinates. The point may lie outside the
    // window, as (-1, 40) does.
    LONG hitAt(QPoint windowPos) {
        const QPoint screen = vcl::qt::widgetOf(*panel)->mapToGlobal(windowPos);
        return SendMessage(panel->Handle(), WM_NCHITTEST, 0, MAKELONG(screen.x(), screen.y()));
    }

    // Both styles are replaced, so passing 0 clears what an earlier case set. The window handle is
    // a new one afterwards, so handles and widgets must be fetched again after this call.
    void restyle(DWORD style, DWORD exStyle) {
        panel->extraStyle = style;
        panel->extraExStyle = exStyle;
        panel->RecreateWnd();
    }

    StyledPanel* panel = nullptr;
};

TEST_F(NonClientTest, FrameWidthsAndDefaultHitCodesFollowTheStyle) {
    showForm();
    struct Probe {
        QPoint at;
        LONG hit;
    };
    struct Case {
        const char* name;
        DWORD style, exStyle;
        int frame;
        std::vector<Probe> probes;
    };
    // The frame value is the thickness on one side, and the points run from 0 to 119 across and 0
    // to 79 down. On the sizing frame a corner reaches further along the edge than the frame is
    // thick: (3, 10) is still HTTOPLEFT, while (1, 40) is HTLEFT and (4, 40) is already client
    // area.
    const std::vector<Case> cases = {
        {"none", 0, 0, 0, {{{0, 0}, HTCLIENT}, {{119, 79}, HTCLIENT}, {{120, 40}, HTNOWHERE}}},
        {"border",
         WS_BORDER,
         0,
         1,
         {{{0, 40}, HTBORDER}, {{1, 1}, HTCLIENT}, {{60, 79}, HTBORDER}, {{-1, 40}, HTNOWHERE}}},
        {"sizing",
         WS_THICKFRAME,
         0,
         4,
         {{{1, 40}, HTLEFT},
          {{118, 40}, HTRIGHT},
          {{60, 0}, HTTOP},
          {{60, 77}, HTBOTTOM},
          {{0, 0}, HTTOPLEFT},
          {{119, 2}, HTTOPRIGHT},
          {{2, 79}, HTBOTTOMLEFT},
          {{119, 79}, HTBOTTOMRIGHT},
          {{3, 10}, HTTOPLEFT},
          {{4, 40}, HTCLIENT}}},
        {"dialog",
         DS_MODALFRAME,
         WS_EX_DLGMODALFRAME,
         3,
         {{{2, 40}, HTBORDER}, {{3, 40}, HTCLIENT}, {{119, 79}, HTBORDER}}},
    };
    for (const Case& c : cases) {
        restyle(c.style, c.exStyle);
        // The frame takes its width from both sides: the sizing frame of 4 leaves 120 - 8 = 112
        // across and 80 - 8 = 72 down.
        EXPECT_EQ(panel->ClientWidth(), 120 - 2 * c.frame) << c.name;
        EXPECT_EQ(panel->ClientHeight(), 80 - 2 * c.frame) << c.name;
        const TPoint origin = panel->ClientOrigin();
        const QPoint window = vcl::qt::widgetOf(*panel)->mapToGlobal(QPoint(0, 0));
        // Both points are in screen coordinates, so their difference is the thickness of the left
        // frame.
        EXPECT_EQ(origin.X - window.x(), c.frame) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(hitAt(p.at), p.hit) << c.name << " at " << p.at.x() << "," << p.at.y();
    }
}

TEST_F(NonClientTest, TheFrameIsDrawnAroundTheClientArea) {
    restyle(WS_BORDER, 0);
    showForm();
    // The grabbed image includes the frame, so its pixels use window coordinates: column 0 is the
    // left border, row 79 the bottom one, and column 1 the first of the client area.
    const QImage shot = vcl::qt::widgetOf(*panel)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 40), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(60, 79), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(1, 40), QColor(Qt::white));
}

TEST_F(NonClientTest, EachFrameIsDrawnInItsRingsOfColour) {
    showForm();
    const QColor black = vcl::qt::toQColor(clWindowFrame);
    struct Case {
        const char* name;
        DWORD style, exStyle;
        std::vector<QColor> rings; // from the outside in, then the client area
    };
    // Each list has one colour per pixel of frame and then the client colour, so the five entries
    // for the sizing frame stand for a frame of 4.
    const Case cases[] = {
        {"border", WS_BORDER, 0, {black, Qt::white}},
        {"sizing",
         WS_THICKFRAME,
         0,
         {black, vcl::qt::toQColor(clActiveBorder), vcl::qt::toQColor(clActiveBorder), black,
          Qt::white}},
        {"dialog",
         DS_MODALFRAME,
         WS_EX_DLGMODALFRAME,
         {black, vcl::qt::toQColor(clBtnHighlight), vcl::qt::toQColor(clBtnFace), Qt::white}},
    };
    for (const Case& c : cases) {
        restyle(c.style, c.exStyle);
        pump();
        const QImage shot = vcl::qt::widgetOf(*panel)->grab().toImage();
        for (std::size_t i = 0; i < c.rings.size(); ++i) {
            // The index counts inwards from the edge. For the sizing frame, 3 reads column 3 and
            // row 76, the inner black ring, and 4 reads column 4 and row 75, which are white.
            const int at = static_cast<int>(i);
            // The ring on the left side and on the bottom side.
            EXPECT_EQ(shot.pixelColor(at, 40), c.rings[i]) << c.name << " ring " << i;
            EXPECT_EQ(shot.pixelColor(60, 79 - at), c.rings[i]) << c.name << " ring " << i;
        }
    }
}

TEST_F(NonClientTest, RecreatingGivesANewWindowWithTheNewParameters) {
    showForm();
    const HWND before = panel->Handle();
    ASSERT_TRUE(win::isWindow(before));
    // The bit must be absent at first, or finding it after the restyle would prove nothing.
    EXPECT_EQ(panel->windowStyle() & WS_THICKFRAME, 0u);

    restyle(WS_THICKFRAME, 0);
    const HWND after = panel->Handle();
    EXPECT_NE(after, before);
    EXPECT_FALSE(win::isWindow(before));
    // The old handle is dead by now; sending to it must give 0 and not reach the new window.
    EXPECT_EQ(SendMessage(before, WM_NCHITTEST, 0, 0), 0);
    EXPECT_NE(panel->windowStyle() & WS_THICKFRAME, 0u);
    EXPECT_EQ(panel->ClientWidth(), 112);

    // Without a window, recreating only keeps the parameters for the first one.
    auto* unshown = new StyledPanel(form);
    unshown->extraStyle = WS_BORDER;
    unshown->RecreateWnd();
    EXPECT_FALSE(unshown->HandleAllocated());
    // Getting a parent is what creates the window here, and that is when CreateParams picks up the
    // border bit stored earlier.
    unshown->SetParent(form);
    EXPECT_TRUE(unshown->HandleAllocated());
    EXPECT_NE(unshown->windowStyle() & WS_BORDER, 0u);
}

TEST_F(NonClientTest, DraggingByTheCaptionMovesTheWindowWithinItsParent) {
    panel->clientIsCaption = true;
    showForm();
    // Cleared after the form is shown, so that messages from setting up and showing the panel
    // don't count.
    panel->moves = panel->sizes = 0;
    QWidget* w = vcl::qt::widgetOf(*panel);
    // The pointer goes from (20, 20) to (45, 30), a shift of 25 and 10, which takes the corner
    // from (50, 40) to (75, 50) and leaves the size alone.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(w, QPoint(45, 30));
    // The panel has moved along with the pointer, so the same spot on the screen is (20, 20) in
    // the panel again.
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(boundsOf(*panel), Rect(75, 50, 195, 130));
    EXPECT_EQ(panel->moves, 1);
    EXPECT_EQ(panel->sizes, 0);
    // The widget's position also counts the height of the form's menu bar, which the control's own
    // bounds leave out.
    EXPECT_EQ(w->geometry(), QRect(75, 50 + form->menuBarHeight(), 120, 80));
}

TEST_F(NonClientTest, DraggingTheSizingFrameResizesTheWindow) {
    restyle(WS_THICKFRAME, 0);
    showForm();
    struct Case {
        QPoint press;
        QPoint move;
        TRect bounds;
    };
    // The cases build on each other, so their order matters. From (50, 40, 170, 120), the right
    // edge moves 30 to 200, the top moves 10 up to 30, and the left moves 10 to 60. The panel is
    // then 140 by 90, which is why the last case grabs its corner at (139, 89). In the first case
    // the 5 pixels of vertical movement are ignored, because a side edge changes the width alone.
    for (const Case& c : {Case{{118, 40}, {148, 45}, Rect(50, 40, 200, 120)},
                          Case{{60, 1}, {60, -9}, Rect(50, 30, 200, 120)},
                          Case{{1, 40}, {11, 40}, Rect(60, 30, 200, 120)},
                          Case{{139, 89}, {149, 99}, Rect(60, 30, 210, 130)}}) {
        panel->sizes = 0;
        QWidget* w = vcl::qt::widgetOf(*panel);
        QTest::mousePress(w, Qt::LeftButton, {}, c.press);
        QTest::mouseMove(w, c.move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, c.move);
        EXPECT_EQ(boundsOf(*panel), c.bounds);
        // A whole drag with a single mouse move must give one size message; the press and the
        // release add none.
        EXPECT_EQ(panel->sizes, 1);
    }
}

} // namespace
