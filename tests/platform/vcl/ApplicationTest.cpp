// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the standard error box for an exception that escapes a handler,
// plain message boxes, the screen cursor, the message loop's end, and the messages a form
// handles itself.
#include "ToolkitFixture.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <thread>
#include <utility>

using namespace vcl;

namespace {

using ApplicationTest = ToolkitTest;

// The handler throws whatever `message` holds at the moment of the click, so one panel serves all
// the cases. The box adds a full stop only where text is present and lacks one: "Unable to Open
// the AVI File" gains it, the second text is left as it is, and an empty message stays empty.
TEST_F(ApplicationTest, AnExceptionEscapingAHandlerIsShownInTheStandardErrorBox) {
    testsupport::RecordingResponder responder;
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 50, 50);
    // Captured by reference, so each case must set it before the click that makes the handler
    // throw.
    const char* message = nullptr;
    panel->OnClick = [&](TObject*) {
        throw Exception(message);
    };
    showForm();
    struct Case {
        const char* message;
        const char* shown;
    };
    for (const Case& c :
         {Case{"Unable to Open the AVI File", "Unable to Open the AVI File."},
          Case{"Already ends with a full stop.", "Already ends with a full stop."}, Case{"", ""}}) {
        message = c.message;
        // Emptied before each click, so a size of 1 afterwards means this click raised exactly one
        // box.
        responder.boxes.clear();
        QTest::mouseClick(vcl::qt::widgetOf(*panel), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_EQ(responder.boxes.size(), 1u) << c.message;
        EXPECT_EQ(responder.boxes[0].text, c.shown);
        EXPECT_EQ(responder.boxes[0].caption, "Toolkit Test");
        EXPECT_EQ(responder.boxes[0].flags, MB_OK | MB_ICONSTOP);
    }
}

// What a real box showed, read while it was open.
struct ShownBox {
    // NoIcon is also what the ShowMessage case expects, so there a box that was not read is told
    // by the empty caption and the zero button count, not by the icon.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    int buttons = 0;
};

// No responder is installed here, so real modal boxes open. Each `show` blocks until its box is
// closed, which is why the code that reads and closes the box has to be queued beforehand.
TEST_F(ApplicationTest, TheRealBoxesShowTheirIconCaptionTextAndOneButton) {
    struct Case {
        std::function<void()> show;
        QMessageBox::Icon icon;
        const char* text;
    };
    const Case cases[] = {
        {[] { Application->ShowException(Exception("The device failed")); }, QMessageBox::Critical,
         "The device failed."},
        {[] { ShowMessage("Stillpick Version 1.0"); }, QMessageBox::NoIcon,
         "Stillpick Version 1.0"},
        {[] { MessageDlg("Careful", mtWarning); }, QMessageBox::Warning, "Careful"},
    };
    showForm();
    for (const Case& c : cases) {
        ShownBox shown;
        // Runs inside the box's own event loop. The timer may fire before the box has become the
        // active modal widget, hence the wait before it is looked up.
        QTimer::singleShot(0, [&shown] {
            (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; });
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Everything is copied out before the click, because the click closes the box and the
            // pointer must not be used after that.
            shown = {box->icon(), box->windowTitle(), box->text(),
                     static_cast<int>(box->buttons().size())};
            box->button(QMessageBox::Ok)->click();
        });
        c.show();
        EXPECT_EQ(shown.icon, c.icon) << c.text;
        EXPECT_EQ(shown.caption, "Toolkit Test") << c.text;
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.buttons, 1) << c.text;
    }
}

// Unlike ShowException, these boxes show the text as given: no full stop is added and the line
// break is kept. ShowMessage carries no icon flag, while mtError adds MB_ICONSTOP.
TEST_F(ApplicationTest, PlainMessageBoxesAreCaptionedWithTheTitle) {
    testsupport::RecordingResponder responder;
    ShowMessage("Stillpick Version 1.0\nA line");
    MessageDlg("Failed", mtError);
    ASSERT_EQ(responder.boxes.size(), 2u);
    EXPECT_EQ(responder.boxes[0].text, "Stillpick Version 1.0\nA line");
    EXPECT_EQ(responder.boxes[0].caption, "Toolkit Test");
    EXPECT_EQ(responder.boxes[0].flags, MB_OK);
    EXPECT_EQ(responder.boxes[1].flags, MB_OK | MB_ICONSTOP);
}

// An int carries no message, so `guarded` shows a fixed text in the same error box and returns
// normally to its caller.
TEST_F(ApplicationTest, AnExceptionOfNoKnownTypeStillGetsTheBox) {
    testsupport::RecordingResponder responder;
    guarded([] { throw 42; });
    ASSERT_EQ(responder.boxes.size(), 1u);
    EXPECT_EQ(responder.boxes[0].text, "Unknown error.");
    EXPECT_EQ(responder.boxes[0].flags, MB_OK | MB_ICONSTOP);
}

// Qt keeps override cursors on a stack. The hourglass is set twice and reset once, so the null at
// the end shows that a repeated SetCursor does not leave a second entry behind.
TEST_F(ApplicationTest, TheScreenCursorOverridesEveryWindowUntilReset) {
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
}

// A form that handles the program's three window messages itself.
class MessageForm : public TForm {
public:
    using TForm::TForm;
    std::vector<UINT> handled;
    // Filled in step with `handled`, but the test clears `handled` alone. After that the indexes
    // no longer match, and `back()` is the entry to use.
    std::vector<std::thread::id> threads;

protected:
    // Records the three messages and then passes every message on, so the form's normal handling
    // still takes place.
    void Dispatch(TMessage& message) override {
        if (message.Msg == MM_MCINOTIFY || message.Msg == WM_PALETTECHANGED ||
            message.Msg == WM_QUERYNEWPALETTE) {
            handled.push_back(message.Msg);
            threads.push_back(std::this_thread::get_id());
        }
        TForm::Dispatch(message);
    }
};

TEST_F(ApplicationTest, AFormGetsPostedBroadcastAndActivationMessages) {
    auto* messages = new MessageForm(form);
    messages->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::qt::widgetOf(*messages)));
    // Lets messages still in the queue arrive before the search for the activation message.
    pump();
    EXPECT_NE(std::find(messages->handled.begin(), messages->handled.end(), WM_QUERYNEWPALETTE),
              messages->handled.end());
    // Drops what activation brought, so the exact comparisons below start from an empty list.
    messages->handled.clear();

    const HWND handle = messages->Handle();
    // The join guarantees that the message is already queued when the broadcast goes out. The
    // broadcast is still handled first, since SendMessage delivers at once and a posted message
    // waits for `pump`.
    std::thread([handle] { PostMessage(handle, MM_MCINOTIFY, 1, 7); }).join();
    SendMessage(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
    EXPECT_EQ(messages->handled, std::vector<UINT>{WM_PALETTECHANGED});
    pump();
    EXPECT_EQ(messages->handled, (std::vector<UINT>{WM_PALETTECHANGED, MM_MCINOTIFY}));
    // Although posted from another thread, the message is handled on the thread that pumps.
    EXPECT_EQ(messages->threads.back(), std::this_thread::get_id());
}

// A form whose handler of one message fails.
class FailingForm : public TForm {
public:
    using TForm::TForm;
    int handled = 0;

protected:
    // Counts before throwing, so `handled` also includes failed deliveries. The throw skips the
    // base class for this message; all others reach it.
    void Dispatch(TMessage& message) override {
        if (message.Msg == MM_MCINOTIFY) {
            ++handled;
            throw Exception("The device stopped");
        }
        TForm::Dispatch(message);
    }
};

// By each route the exception must end in one error box and must not reach the sender or the
// message loop's caller. The forms of delivery differ in when the handler runs: a posted message
// needs `pump`, the other two run it inside SendMessage.
TEST_F(ApplicationTest, AnExceptionFromAMessageHandlerIsShownInTheErrorBox) {
    testsupport::RecordingResponder responder;
    auto* failing = new FailingForm(form);
    failing->Show();
    pump();
    const HWND handle = failing->Handle();
    struct Case {
        const char* how;
        std::function<void()> deliver;
    };
    const Case cases[] = {
        {"posted from another thread",
         [handle] {
             std::thread([handle] { PostMessage(handle, MM_MCINOTIFY, 1, 7); }).join();
             pump();
         }},
        {"sent",
         [handle] {
             // A sent message whose handler threw gives its sender 0.
             EXPECT_EQ(SendMessage(handle, MM_MCINOTIFY, 1, 7), 0);
         }},
        {"broadcast",
         [] {
             SendMessage(HWND_BROADCAST, MM_MCINOTIFY, 1, 7);
         }},
    };
    for (const Case& c : cases) {
        responder.boxes.clear();
        failing->handled = 0;
        c.deliver();
        EXPECT_EQ(failing->handled, 1) << c.how;
        ASSERT_EQ(responder.boxes.size(), 1u) << c.how;
        EXPECT_EQ(responder.boxes[0].text, "The device stopped.") << c.how;
    }
}

// The handler reads a member of the derived class. Run from the base destructor, it would come
// after `label` was destroyed and after ~Derived had copied `seen` while still empty.
TEST_F(ApplicationTest, OnDestroyRunsWhileTheDerivedFormIsWhole) {
    struct Derived : TForm {
        explicit Derived(TComponent* owner)
            : TForm(owner) {
            OnDestroy = [this](TObject*) {
                seen = label;
            };
        }
        std::string label = "still here";
        // Points at a string that must outlive the form; while it is null the destructor copies
        // nothing.
        std::string* out = nullptr;
        std::string seen;
        // `seen` dies with the form, so its value is handed out here for the test to check.
        ~Derived() override {
            if (out)
                *out = seen;
        }
    };
    std::string seen;
    auto* derived = new Derived(form);
    derived->out = &seen;
    FreeAndNil(form); // the owner frees what it owns
    EXPECT_EQ(seen, "still here");
}

// Makes `app` the global application for a scope, as the program's main() has it.
class CurrentApplication {
public:
    // Swaps the pointer and remembers the previous one in a single step. Neither application is
    // owned, so `app` must stay alive for the scope.
    explicit CurrentApplication(TApplication* app)
        : m_saved(std::exchange(Application, app)) {}
    ~CurrentApplication() { Application = m_saved; }

private:
    TApplication* m_saved;
};

// Both ways of closing must give the same order. The main form is not destroyed by its close, even
// though the action is caFree: it lives until the application is freed, after Run has returned.
TEST_F(ApplicationTest, ClosingTheMainFormEndsWithCodeZeroAndItsDestroyRunsAfter) {
    enum class Way { closeBox, closeCall };
    for (const Way way : {Way::closeBox, Way::closeCall}) {
        // Declared outside the inner scope because OnDestroy still appends to it while the
        // application is being freed at that scope's end.
        std::vector<std::string> events;
        int exitCode = -1;
        {
            auto app = std::make_unique<TApplication>(nullptr);
            // Declared after `app`, so it is destroyed first: the previous global application is
            // back in place before this one frees its forms.
            CurrentApplication current(app.get());
            TForm* main = nullptr;
            app->CreateForm(main);
            main->OnClose = [&](TObject*, TCloseAction& action) {
                events.push_back("close");
                EXPECT_EQ(action, caFree);
            };
            main->OnDestroy = [&](TObject*) {
                events.push_back("destroy");
            };
            // Queued before Run, which blocks until the loop ends; the close happens once the loop
            // is turning.
            QTimer::singleShot(0, [main, way] {
                if (way == Way::closeBox)
                    vcl::qt::widgetOf(*main)->close(); // what the window manager's close box sends
                else
                    main->Close();
            });
            exitCode = app->Run();
            events.push_back("run returned");
        } // the application frees its forms
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(events, (std::vector<std::string>{"close", "run returned", "destroy"}));
    }
}

// The exit code is kept with the terminated state, so a second Run gives 3 again without a new
// Terminate.
TEST_F(ApplicationTest, RunEndsWithTheExitCodeOfTerminate) {
    // Without a main form Run only runs the loop.
    TApplication app(nullptr);
    // There is no form whose closing could end the loop, so this queued call is what lets the
    // first Run return.
    QTimer::singleShot(0, [&] { app.Terminate(3); });
    EXPECT_EQ(app.Run(), 3);
    EXPECT_TRUE(app.Terminated());
    // Terminated before the loop runs, Run returns at once.
    EXPECT_EQ(app.Run(), 3);
}

} // namespace
