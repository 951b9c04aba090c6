// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging a TMRPanel with the real mouse: a movable panel moves by its client area and raises
// OnMove, a sizeable one resizes by its frame and raises OnResize; a fixed, borderless panel
// stays put and only sees mouse events.
#include "controls/Mrpanel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtWindow.h"
#include "tests/support/FreeComponent.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace vcl;
using testsupport::FreeComponent;

namespace {

class PanelDrag : public testing::Test {
protected:
    void SetUp() override {
        m_form->SetClientWidth(400);
        m_form->SetClientHeight(300);
        panel = new TMRPanel(m_form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(50, 40, 120, 80);
        panel->SetParent(m_form.get());
        panel->OnMove = [this](TObject* sender) {
            EXPECT_EQ(sender, panel);
            ++moves;
        };
        panel->OnResize = [this](TObject*) {
            ++resizes;
        };
        panel->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            ++mouseDowns;
        };
        m_form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::qt::widgetOf(*m_form)));
        Application->ProcessMessages();
    }

    // Presses at `from` (window coordinates of the panel), moves by `by` and releases.
    void drag(QPoint from, QPoint by) {
        moves = resizes = mouseDowns = 0;
        QWidget* w = vcl::qt::widgetOf(*panel);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + by);
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
        Application->ProcessMessages();
    }

    std::unique_ptr<TForm, FreeComponent> m_form{new TForm(nullptr)};
    TMRPanel* panel = nullptr;
    int moves = 0;
    int resizes = 0;
    int mouseDowns = 0;
};

TEST_F(PanelDrag, WhatADragDoesDependsOnMoveableAndTheBorderStyle) {
    struct Case {
        const char* what;
        bool moveable;
        TMyBorderStyle style;
        QPoint from, by;
        TRect bounds; // after the drag, starting from (50, 40)-(170, 120)
        int moves, resizes, mouseDowns;
    };
    const Case cases[] = {
        {"fixed panel, client",
         false,
         cbsNone,
         {60, 40},
         {30, 20},
         Rect(50, 40, 170, 120),
         0,
         0,
         1},
        {"movable panel, client",
         true,
         cbsNone,
         {60, 40},
         {30, 20},
         Rect(80, 60, 200, 140),
         1,
         0,
         0},
        {"movable panel, back again",
         true,
         cbsNone,
         {60, 40},
         {-30, -20},
         Rect(50, 40, 170, 120),
         1,
         0,
         0},
        {"sizeable panel, right frame",
         false,
         cbsSizeable,
         {118, 40},
         {25, 0},
         Rect(50, 40, 195, 120),
         0,
         1,
         0},
        {"movable sizeable panel, bottom-left corner",
         true,
         cbsSizeable,
         {1, 78},
         {-10, 12},
         Rect(40, 40, 195, 132),
         1,
         1,
         0},
        {"movable sizeable panel, client",
         true,
         cbsSizeable,
         {60, 40},
         {10, 8},
         Rect(50, 48, 205, 140),
         1,
         0,
         0},
    };
    for (const Case& c : cases) {
        panel->SetMoveable(c.moveable);
        panel->SetCBorderStyle(c.style);
        const int left = panel->Left();
        const int top = panel->Top();
        // Each row starts where the last one left the panel.
        drag(c.from, c.by);
        EXPECT_EQ(panel->BoundsRect(), c.bounds) << c.what << " from " << left << "," << top;
        EXPECT_EQ(moves, c.moves) << c.what;
        EXPECT_EQ(resizes, c.resizes) << c.what;
        EXPECT_EQ(mouseDowns, c.mouseDowns) << c.what;
    }
}

} // namespace
