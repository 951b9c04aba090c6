// The application object: the standard error box for an exception that escapes a handler,
// plain message boxes, the screen cursor, the message loop's end, and the messages a form
// handles itself.
#include "ToolkitFixture.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"

#include <QGuiApplication>
#include <QTimer>
#include <thread>

using namespace vcl;

namespace {

using ApplicationTest = ToolkitTest;

TEST_F(ApplicationTest, AnExceptionEscapingAHandlerIsShownInTheStandardErrorBox) {
    RecordingResponder responder;
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 50, 50);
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
        responder.boxes.clear();
        QTest::mouseClick(panel->widget(), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_EQ(responder.boxes.size(), 1u) << c.message;
        EXPECT_EQ(responder.boxes[0].text, c.shown);
        EXPECT_EQ(responder.boxes[0].caption, "Toolkit Test");
        EXPECT_EQ(responder.boxes[0].flags, MB_OK | MB_ICONSTOP);
    }
}

TEST_F(ApplicationTest, PlainMessageBoxesAreCaptionedWithTheTitle) {
    RecordingResponder responder;
    ShowMessage("Stillpick Version 1.0\nA line");
    MessageDlg("Failed", mtError);
    ASSERT_EQ(responder.boxes.size(), 2u);
    EXPECT_EQ(responder.boxes[0].text, "Stillpick Version 1.0\nA line");
    EXPECT_EQ(responder.boxes[0].caption, "Toolkit Test");
    EXPECT_EQ(responder.boxes[0].flags, MB_OK);
    EXPECT_EQ(responder.boxes[1].flags, MB_OK | MB_ICONSTOP);
}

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
    std::vector<std::thread::id> threads;

protected:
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(messages->widget()));
    pump();
    EXPECT_NE(std::find(messages->handled.begin(), messages->handled.end(), WM_QUERYNEWPALETTE),
              messages->handled.end());
    messages->handled.clear();

    const HWND handle = messages->Handle();
    std::thread([handle] { PostMessage(handle, MM_MCINOTIFY, 1, 7); }).join();
    SendMessage(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
    EXPECT_EQ(messages->handled, std::vector<UINT>{WM_PALETTECHANGED});
    pump();
    EXPECT_EQ(messages->handled, (std::vector<UINT>{WM_PALETTECHANGED, MM_MCINOTIFY}));
    EXPECT_EQ(messages->threads.back(), std::this_thread::get_id());
}

TEST_F(ApplicationTest, OnDestroyRunsWhileTheDerivedFormIsWhole) {
    struct Derived : TForm {
        explicit Derived(TComponent* owner)
            : TForm(owner) {
            OnDestroy = [this](TObject*) {
                seen = label;
            };
        }
        std::string label = "still here";
        std::string* out = nullptr;
        std::string seen;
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

TEST_F(ApplicationTest, RunEndsWithTheExitCodeOfTerminate) {
    // Without a main form Run only runs the loop.
    TApplication app(nullptr);
    QTimer::singleShot(0, [&] { app.Terminate(3); });
    EXPECT_EQ(app.Run(), 3);
    EXPECT_TRUE(app.Terminated());
    // Terminated before the loop runs, Run returns at once.
    EXPECT_EQ(app.Run(), 3);
}

} // namespace
