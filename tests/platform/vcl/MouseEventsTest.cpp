// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse events on real widgets: the button, the shift state with the buttons held, positions in
// client coordinates inside a frame, and a click only for a left release over the client area.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/qt/QtWindow.h"

using namespace vcl;

namespace {

class FramedPanel : public TPanel {
public:
    using TPanel::TPanel;

protected:
    // The border flag is added after the base class has filled in the style, so that the base
    // class cannot overwrite it. It gives a frame of one pixel on each side, which leaves 98 of
    // the 100 pixels as client width.
    void CreateParams(TCreateParams& params) override {
        TPanel::CreateParams(params);
        params.Style |= WS_BORDER;
    }
};

class MouseEventsTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        panel = new FramedPanel(form);
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(20, 30, 100, 60);
        panel->SetParent(form);
        panel->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            events.push_back({"down", b, s, x, y});
        };
        panel->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            events.push_back({"up", b, s, x, y});
        };
        // A click event carries no button, shift state or position, so fixed values are recorded,
        // and the expected lists use the same ones.
        panel->OnClick = [this](TObject*) {
            events.push_back({"click", mbLeft, 0, 0, 0});
        };
        showForm();
    }

    struct Event {
        std::string what;
        TMouseButton button;
        TShiftState shift;
        int x, y;
        // Comparison and output let the tests compare whole event lists and print them readably
        // when they differ.
        bool operator==(const Event&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Event& e) {
            return out << e.what << " " << static_cast<int>(e.button) << " shift " << e.shift
                       << " at " << e.x << "," << e.y;
        }
    };

    FramedPanel* panel = nullptr;
    std::vector<Event> events;
};

TEST_F(MouseEventsTest, ButtonShiftAndClientPositionOfEachPressAndRelease) {
    ASSERT_EQ(panel->ClientWidth(), 98);
    struct Case {
        Qt::MouseButton qtButton;
        Qt::KeyboardModifiers modifiers;
        QPoint at; // in the window, frame included
        std::vector<Event> expected;
    };
    // Positions lose one pixel for the frame: 11,21 in the window is 10,20 in the client area, and
    // 98,58 is 97,57, its last pixel. The shift state includes the button on the press but not on
    // the release, where it is no longer held. The click comes before the release event, and just
    // for the left button.
    const Case cases[] = {
        {Qt::LeftButton,
         {},
         {11, 21},
         {{"down", mbLeft, ssLeft, 10, 20}, {"click", mbLeft, 0, 0, 0}, {"up", mbLeft, 0, 10, 20}}},
        {Qt::RightButton,
         Qt::ShiftModifier,
         {1, 1},
         {{"down", mbRight, ssShift | ssRight, 0, 0}, {"up", mbRight, ssShift, 0, 0}}},
        {Qt::MiddleButton,
         Qt::ControlModifier | Qt::AltModifier,
         {98, 58},
         {{"down", mbMiddle, ssCtrl | ssAlt | ssMiddle, 97, 57},
          {"up", mbMiddle, ssCtrl | ssAlt, 97, 57}}},
    };
    for (const Case& c : cases) {
        events.clear();
        QTest::mouseClick(vcl::qt::widgetOf(*panel), c.qtButton, c.modifiers, c.at);
        EXPECT_EQ(events, c.expected) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(MouseEventsTest, AReleaseOutsideTheClientAreaIsNoClick) {
    QWidget* w = vcl::qt::widgetOf(*panel);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(50, 30));
    // At x = 150 the release is beyond the panel's 100 pixels, yet it still arrives because the
    // widget keeps the mouse while a button is held. There are two events, so no click came
    // between them.
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(150, 30));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], (Event{"up", mbLeft, 0, 149, 29}));

    // A press on the frame raises nothing at all.
    events.clear();
    // At x = 0 the point lies on the left frame, outside the client area, which starts at x = 1.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(0, 30));
    EXPECT_TRUE(events.empty());
}

} // namespace
