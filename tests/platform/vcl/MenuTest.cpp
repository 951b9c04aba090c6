// SPDX-License-Identifier: GPL-3.0-or-later
// Main menus on the form's real Qt menu bar: a top-level item's click when its menu opens, check
// marks set from there, separators, enabled states, choosing an item and accelerators.
#include "ToolkitFixture.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/qt/QtMenuItem.h"
#include "platform/vcl/qt/QtWindow.h"
#include "tests/support/TestWidgetSet.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace vcl;

namespace {

class MenuTest : public ToolkitTest {
protected:
    // Builds two top-level menus and then shows the form. The order of the items matters, because
    // tests reach them by index: the separator is action 1 of File, and the disabled item is
    // action 2 of View.
    void SetUp() override {
        ToolkitTest::SetUp();
        menu = new TMainMenu(form);
        file = item(menu->Items(), "&File");
        open = item(file, "&Open AVI");
        // A caption of a single dash turns the item into a separator.
        separator = item(file, "-");
        exit = item(file, "E&xit");
        view = item(menu->Items(), "&View");
        normal = item(view, "Show Image &Normal");
        fit = item(view, "&Fit Image to View");
        dimmed = item(view, "Never enabled");
        dimmed->SetEnabled(false);
        form->SetMenu(menu);
        showForm();
        // The bar can be looked up only after the form has its window, so this follows showForm.
        // If it is not found, the fatal check in SetUp keeps the test body from running.
        bar = vcl::qt::widgetOf(*form)->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
    }

    // The form owns each item whichever menu it is added to, so no test has to free one.
    TMenuItem* item(TMenuItem* parent, const char* caption) {
        auto* i = new TMenuItem(form);
        i->SetCaption(caption);
        parent->Add(i);
        return i;
    }

    // Opens a top-level item's menu the way a user does, by clicking it in the menu bar.
    QMenu* openByMouse(TMenuItem* top) {
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(qt::actionOf(top->native())).center());
        // The menu opens through events that must be processed first. The result is returned
        // whether or not the menu opened, so callers check isVisible themselves.
        pump();
        return qt::menuOf(top->native());
    }

    TMainMenu* menu = nullptr;
    TMenuItem *file = nullptr, *open = nullptr, *separator = nullptr, *exit = nullptr;
    TMenuItem *view = nullptr, *normal = nullptr, *fit = nullptr, *dimmed = nullptr;
    QMenuBar* bar = nullptr;
};

TEST_F(MenuTest, TheBarAndEachMenuListTheItemsInOrderWithSeparatorsWithoutText) {
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0], qt::actionOf(file->native()));
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[1]->text(), "&View");
    ASSERT_NE(qt::menuOf(file->native()), nullptr);
    const QList<QAction*> items = qt::menuOf(file->native())->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "&Open AVI");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(items[1]->text().isEmpty());
    EXPECT_EQ(items[2]->text(), "E&xit");
    EXPECT_TRUE(separator->IsSeparator());
    EXPECT_FALSE(qt::menuOf(view->native())->actions()[2]->isEnabled());
    EXPECT_EQ(form->menuBarHeight(), bar->height());
}

TEST_F(MenuTest, OpeningATopLevelMenuClicksItsItemFirstSoItCanSetTheCheckMarks) {
    bool fitMode = true;
    std::vector<std::string> clicks;
    view->OnClick = [&](TObject* sender) {
        clicks.push_back(static_cast<TMenuItem*>(sender)->Caption());
        // The handler runs while the menu is still hidden. If the click came later, the user would
        // see the old check marks for a moment.
        EXPECT_FALSE(qt::menuOf(view->native())->isVisible())
            << "the items are set before they show";
        fit->SetChecked(fitMode);
        normal->SetChecked(!fitMode);
    };
    // The second pass swaps the marks, which shows that the click comes on each opening and that
    // an earlier mark is taken away again.
    for (const bool mode : {true, false}) {
        fitMode = mode;
        QMenu* shown = openByMouse(view);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(clicks.size(), mode ? 1u : 2u);
        EXPECT_EQ(qt::actionOf(fit->native())->isChecked(), mode);
        EXPECT_EQ(qt::actionOf(normal->native())->isChecked(), !mode);
        // An unchecked item shows no empty check box either.
        EXPECT_EQ(qt::actionOf(fit->native())->isCheckable(), mode);
        // Closed and processed here so that the next pass starts from a closed menu.
        shown->close();
        pump();
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"&View", "&View"}));
}

TEST_F(MenuTest, ChoosingAnItemClicksItButNotADisabledOne) {
    std::vector<TObject*> clicked;
    for (TMenuItem* i : {open, exit, dimmed})
        i->OnClick = [&](TObject* sender) {
            clicked.push_back(sender);
        };
    file->OnClick = [&](TObject* sender) {
        clicked.push_back(sender);
    };
    QMenu* shown = openByMouse(file);
    ASSERT_TRUE(shown && shown->isVisible());
    QTest::mouseClick(shown, Qt::LeftButton, {},
                      shown->actionGeometry(qt::actionOf(exit->native())).center());
    pump();
    // File comes first because opening its menu clicks the top-level item; the chosen item
    // follows, and Open, which was not chosen, is absent.
    EXPECT_EQ(clicked, (std::vector<TObject*>{file, exit}));

    // View has no handler in this test, so opening it records nothing and the list stays empty
    // unless the disabled item reports a click.
    clicked.clear();
    shown = openByMouse(view);
    QTest::mouseClick(shown, Qt::LeftButton, {},
                      shown->actionGeometry(qt::actionOf(dimmed->native())).center());
    pump();
    EXPECT_TRUE(clicked.empty());
    shown->close();
    pump();

    // An item enabled later can be chosen; a disabled top-level menu does not open.
    dimmed->SetEnabled(true);
    // Triggers the action directly, without opening the menu. Qt ignores this for a disabled
    // action, so the click also proves that SetEnabled reached the action.
    qt::actionOf(dimmed->native())->trigger();
    EXPECT_EQ(clicked, std::vector<TObject*>{dimmed});
    view->SetEnabled(false);
    EXPECT_FALSE(bar->actions()[1]->isEnabled());
}

TEST_F(MenuTest, ChoosingAnItemLeavesItsCheckMarkToTheProgram) {
    struct Case {
        bool checked;
        bool setByHandler;
        bool after;
    };
    // Qt switches a checkable action over by itself when it is chosen, and that must not show. In
    // the first case the item is checked and the handler does nothing, so it stays checked; in the
    // third the handler unchecks it, and that result stands.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false},
                          Case{true, true, false}, Case{false, true, true}}) {
        fit->SetChecked(c.checked);
        fit->OnClick = [&](TObject*) {
            if (c.setByHandler)
                fit->SetChecked(!c.checked);
        };
        QMenu* shown = openByMouse(view);
        ASSERT_TRUE(shown && shown->isVisible());
        QTest::mouseClick(shown, Qt::LeftButton, {},
                          shown->actionGeometry(qt::actionOf(fit->native())).center());
        pump();
        EXPECT_EQ(fit->Checked(), c.after) << c.checked << c.setByHandler;
        // The Qt action is checked as well as the component, because the two would differ if Qt's
        // own switch were left in place.
        EXPECT_EQ(qt::actionOf(fit->native())->isChecked(), c.after) << c.checked << c.setByHandler;
    }
}

TEST_F(MenuTest, TheAcceleratorLetterOpensTheMenuFromTheKeyboard) {
    int opened = 0;
    file->OnClick = [&](TObject*) {
        ++opened;
    };
    // Alt+F is sent to the form's window and matches the marked letter in "&File". Once the menu
    // is open, the letter x from "E&xit" is sent to the menu without Alt; choosing the item closes
    // the menu.
    QTest::keyClick(vcl::qt::widgetOf(*form), Qt::Key_F, Qt::AltModifier);
    pump();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(qt::menuOf(file->native())->isVisible());
    QTest::keyClick(qt::menuOf(file->native()), Qt::Key_X);
    pump();
    EXPECT_FALSE(qt::menuOf(file->native())->isVisible());
}

TEST_F(MenuTest, AnExceptionFromAMenuHandlerGoesToTheErrorBox) {
    // Has to exist before the item is triggered, because it records the error box and answers it
    // in place of a user.
    testsupport::RecordingResponder responder;
    open->OnClick = [](TObject*) {
        throw Exception("No movie");
    };
    qt::actionOf(open->native())->trigger();
    ASSERT_EQ(responder.boxes.size(), 1u);
    // The box shows the exception's text with a full stop added: "No movie" becomes "No movie.".
    EXPECT_EQ(responder.boxes[0].text, "No movie.");
}

TEST_F(MenuTest, ItemsChangedAfterTheMenuIsShownAppearInTheBar) {
    // Added after the bar is on screen, so both the new top-level entry and its submenu have to be
    // passed on to the existing bar.
    TMenuItem* help = item(menu->Items(), "&Help");
    item(help, "About This ...");
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[2]->text(), "&Help");
    // A new caption turns the separator into an ordinary item at the same place, index 1. Removing
    // it then leaves two of the three actions.
    separator->SetCaption("&Recent");
    EXPECT_FALSE(qt::menuOf(file->native())->actions()[1]->isSeparator());
    EXPECT_EQ(qt::menuOf(file->native())->actions()[1]->text(), "&Recent");
    file->Remove(separator);
    EXPECT_EQ(qt::menuOf(file->native())->actions().size(), 2);
}

} // namespace
