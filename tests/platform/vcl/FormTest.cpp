// SPDX-License-Identifier: GPL-3.0-or-later
// Forms: the outer size from the client size, the menu bar above the client area, placing in
// the centre of the screen, the icon, and the paint event drawing over the background.
#include "ToolkitFixture.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QGuiApplication>
#include <QScreen>

using namespace vcl;

namespace {

using FormTest = ToolkitTest;

TEST_F(FormTest, OuterSizeIsTheClientSizeWithFrameCaptionAndMenu) {
    struct Case {
        TFormBorderStyle style;
        bool menu;
        int width, height;
    };
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    // With a client area of 419 by 300, bsSizeable adds 8 to the width (427) and 27 to the height
    // (327), and the menu adds 19 more (346). bsSingle adds 2 to the width, and 2 + 19 + 19 = 40
    // to the height with the menu. bsNone adds nothing.
    for (const Case& c : {Case{TFormBorderStyle::bsSizeable, true, 427, 346},
                          Case{TFormBorderStyle::bsSizeable, false, 427, 327},
                          Case{TFormBorderStyle::bsSingle, true, 421, 340},
                          Case{TFormBorderStyle::bsDialog, false, 427, 327},
                          Case{TFormBorderStyle::bsNone, false, 419, 300}}) {
        // Menu and border style are set before the client size, because the outer size is worked
        // out from the frame in force at that moment.
        form->SetMenu(c.menu ? menu : nullptr);
        form->SetBorderStyle(c.style);
        form->SetClientWidth(419);
        form->SetClientHeight(300);
        EXPECT_EQ(form->Width(), c.width) << static_cast<int>(c.style) << c.menu;
        EXPECT_EQ(form->Height(), c.height) << static_cast<int>(c.style) << c.menu;
    }
    // The last case left the form without menu or border, so both are put back before the real
    // window is compared.
    form->SetMenu(menu);
    form->SetBorderStyle(TFormBorderStyle::bsSizeable);
    showForm();
    // The client area is below the real menu bar.
    EXPECT_EQ(vcl::qt::widgetOf(*form)->height(), 300 + form->menuBarHeight());
    EXPECT_GT(form->menuBarHeight(), 0);
    EXPECT_EQ(form->ClientWidth(), 419);
    EXPECT_EQ(form->ClientHeight(), 300);
}

TEST_F(FormTest, ScreenCenterPlacesTheFormWhenItIsFirstShown) {
    auto* centred = new TForm(form);
    // The position 5,5 must be replaced when the form is shown, while the size 427 by 346 is kept
    // and used for centring.
    centred->SetBounds(5, 5, 427, 346);
    centred->SetPosition(poScreenCenter);
    centred->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::qt::widgetOf(*centred)));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Half of the free space is added to the area's own origin, which need not be 0. The division
    // drops the remainder: in an area 800 wide at 0, the form goes to (800 - 427) / 2 = 186.
    EXPECT_EQ(centred->Left(), area.left() + (area.width() - 427) / 2);
    EXPECT_EQ(centred->Top(), area.top() + (area.height() - 346) / 2);
    EXPECT_EQ(vcl::qt::widgetOf(*centred)->pos(), QPoint(centred->Left(), centred->Top()));

    // A form that did not ask for poScreenCenter keeps the position from SetBounds.
    auto* designed = new TForm(form);
    designed->SetBounds(30, 40, 200, 100);
    designed->Show();
    EXPECT_EQ(designed->Left(), 30);
    EXPECT_EQ(designed->Top(), 40);
}

TEST_F(FormTest, TheIconAndTheCaptionGoToTheWindow) {
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(Qt::red);
    // Icon and caption are set while the form has not been shown yet, so they must be kept and
    // handed over when its window is created.
    form->Icon()->setImage(vcl::qt::imageFrom(icon));
    form->SetCaption("Stillpick 1");
    showForm();
    EXPECT_EQ(vcl::qt::widgetOf(*form)->windowTitle(), "Stillpick 1");
    EXPECT_TRUE(vcl::qt::widgetOf(*form)->windowIcon().availableSizes().contains(QSize(32, 32)));
}

TEST_F(FormTest, ThePaintEventDrawsOverTheBackground) {
    form->SetColor(clBlack);
    int paints = 0;
    form->OnPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, form);
        ++paints;
        // The brush colour has to be set before FillRect, which fills with the current brush.
        form->Canvas()->Brush()->SetColor(clRed);
        form->Canvas()->FillRect(Rect(0, 0, 10, 10));
    };
    showForm();
    form->Repaint();
    // Showing the form and calling Repaint may both paint, so the exact number is left open.
    EXPECT_GE(paints, 1);
    const QImage& s = vcl::qt::surfaceOf(*form);
    // The surface covers the whole window with the menu bar, so client positions are moved down by
    // its height. The point 5,5 is inside the 10 by 10 red square, and 50,50 is outside it on the
    // form's own colour.
    const int top = form->menuBarHeight();
    EXPECT_EQ(s.pixelColor(5, top + 5), QColor(Qt::red));
    EXPECT_EQ(s.pixelColor(50, top + 50), QColor(Qt::black));
}

} // namespace
