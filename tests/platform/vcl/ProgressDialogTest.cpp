// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window on Qt's real widgets: modal over the form, seen by assistive technology as a
// dialog with a Cancel button, cancelled from the mouse and the keyboard, and the count and time
// left it shows.
#include "platform/vcl/ProgressDialog.h"

#include "ToolkitFixture.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <thread>

using namespace vcl;
using namespace std::chrono_literals;

namespace {

// Runs a progress dialog of ten steps over a visible form and checks it from outside, through Qt's
// widgets and accessibility interfaces. SetUp creates the dialog, then finds its window and Cancel
// button among the application's widgets; the tests act on those and compare the label texts with
// what the dialog object reports. The cancel test calls SetUp again for each way of cancelling, so
// the window and button pointers change during that test. The wording of the time estimate is
// tested on its own at the end, without a window.
class ProgressDialogTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The form has to be on screen before the dialog is made, since the dialog's window takes
        // the form's widget as its parent.
        showForm();
        progress =
            std::make_unique<TProgressDialog>("Saving Images 10 thou 19", "images saved", 10);
        // The window is looked up by its title among the top-level widgets. Hidden ones are passed
        // over, so a dialog that has already ended isn't taken for the new one.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == "Saving Images 10 thou 19")
                window = qobject_cast<QDialog*>(widget);
        ASSERT_NE(window, nullptr);
        // Mouse and keyboard input in the tests needs a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        cancel = window->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
    }
    void TearDown() override {
        // The dialog sits on the form's widget, so it goes before the base fixture is torn down.
        progress.reset();
        ToolkitTest::TearDown();
    }
    // The tests rely on the order of the result: the count comes first and the time left, or the
    // cancelling notice, last.
    std::vector<std::string> labels() const {
        std::vector<std::string> texts;
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts.push_back(label->text().toStdString());
        return texts;
    }

    std::unique_ptr<TProgressDialog> progress;
    QDialog* window = nullptr;
    QPushButton* cancel = nullptr;
};

TEST_F(ProgressDialogTest, IsModalAndSeenAsADialogWithACancelButton) {
    EXPECT_EQ(QApplication::activeModalWidget(), window);
    EXPECT_EQ(window->parentWidget(), vcl::qt::widgetOf(*form)) << "placed over the form";

    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), "Saving Images 10 thou 19");
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(cancel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name).toStdString(), "Cancel");
    EXPECT_EQ(button->parent()->object(), window);
    QAccessibleInterface* bar =
        QAccessible::queryAccessibleInterface(window->findChild<QProgressBar*>());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    // With the focus on Cancel from the start, Enter and Space work without tabbing to it.
    EXPECT_TRUE(cancel->hasFocus());
}

TEST_F(ProgressDialogTest, ShowsTheCountAndTheTimeLeft) {
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"0 of 10 images saved", "Estimating the time left..."}));
    // Half the work done in roughly 150 ms leaves roughly 150 ms more, which the text rounds up to
    // 1 second.
    QTest::qWait(150);
    progress->SetProgress(5);
    const std::vector<std::string> shown = labels();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "5 of 10 images saved");
    EXPECT_EQ(shown[1], "About 1 second left") << "as long again as the half took";
    EXPECT_EQ(window->findChild<QProgressBar*>()->value(), 5);
    // This follows the previous count with no wait between, so the final count must not be held
    // back.
    progress->SetProgress(10);
    EXPECT_EQ(labels()[0], "10 of 10 images saved") << "the last count shows at once";
}

TEST_F(ProgressDialogTest, CancelsFromTheMouseAndTheKeyboardAndStaysUntilTheJobEnds) {
    // The lambdas reach the window and the button through the fixture, so each call uses the
    // pointers from the latest SetUp.
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"click",
         [&] {
             QTest::mouseClick(cancel, Qt::LeftButton);
         }},
        {"Escape",
         [&] {
             QTest::keyClick(window, Qt::Key_Escape);
         }},
        {"Enter",
         [&] {
             QTest::keyClick(cancel, Qt::Key_Return);
         }},
        {"Space",
         [&] {
             QTest::keyClick(cancel, Qt::Key_Space);
         }},
        {"close",
         [&] {
             window->close();
         }},
    };
    for (const auto& [name, cancelIt] : ways) {
        // A cancelled dialog stays cancelled and its button disabled, so each way needs a dialog
        // of its own.
        SetUp();
        EXPECT_FALSE(progress->Cancelled()) << name;
        cancelIt();
        progress->ProcessMessages();
        EXPECT_TRUE(progress->Cancelled()) << name;
        // Cancelling is just a request: even after close() the window stays up until the dialog
        // object is destroyed, so the job can finish its current step.
        EXPECT_TRUE(window->isVisible()) << name;
        EXPECT_FALSE(cancel->isEnabled()) << name;
        EXPECT_EQ(labels().back(), "Cancelling...") << name;
        progress.reset();
        EXPECT_FALSE(window->isVisible()) << name;
        ToolkitTest::TearDown();
    }
    SetUp(); // what TearDown ends
}

TEST_F(ProgressDialogTest, AWakeFromAnotherThreadEndsTheWait) {
    const auto start = std::chrono::steady_clock::now();
    // The pause lets the main thread get into its wait before the wake arrives. The jthread joins
    // by itself when the test ends.
    std::jthread waker([] {
        std::this_thread::sleep_for(50ms);
        TProgressDialog::Wake();
    });
    // Handles what is already queued, so that leftover events don't end the wait below.
    progress->ProcessMessages();
    progress->WaitMessage(5s);
    // Without the wake the wait could last its full 5 seconds; the limit of 4 tells the two apart
    // and still leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST(TimeLeft, ReadsAsARoundedEstimate) {
    // Seconds are rounded up and at least 1 is shown, so 1001 ms reads as 2 seconds. Minutes
    // appear from 60 seconds on, and once there are hours the seconds are dropped: the 30 in the
    // last case don't show.
    const std::pair<std::chrono::milliseconds, const char*> cases[] = {
        {0ms, "About 1 second left"},
        {1001ms, "About 2 seconds left"},
        {45s, "About 45 seconds left"},
        {60s, "About 1 minute 0 seconds left"},
        {190s, "About 3 minutes 10 seconds left"},
        {2h + 5min + 30s, "About 2 hours 5 minutes left"},
    };
    for (const auto& [left, text] : cases)
        EXPECT_EQ(TimeLeftText(left), text);
}

} // namespace
