// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: reading its layout, program start and end, the File, View and About commands,
// the open command and the two other ways a movie reaches it: the command line and a drop.
#include "app/Unit1.h"

#include "platform/vcl/FormReader.h"
#include "platform/vcl/HourGlass.h"

#include <filesystem>
#include <utility>

// The text of Unit1.dfm, with its pictures, generated at build time.
extern const std::string_view ExtractWndForm;

using namespace vcl;

namespace {

// The component classes the form file names beyond the library's own.
void registerFormClasses() {
    // The form text names these three control classes, so they have to be registered before
    // ReadComponent reads it; the constructor therefore calls this function first.
    RegisterClass(TMRPanel::classInfo());
    RegisterClass(TABitbtn::classInfo());
    RegisterClass(TASpinEdit::classInfo());
}

// Posted by OpenWhenShown to the form itself.
constexpr UINT WM_OPENSTARTFILE = WM_USER;

// A file that exists and is not a directory; an empty name never exists.
bool fileExists(const std::string& name) {
    // With an error_code argument, a failed lookup makes exists return false instead of throwing,
    // so a path that cannot be examined counts as missing.
    std::error_code error;
    return !name.empty() && std::filesystem::exists(name, error) &&
           !std::filesystem::is_directory(name, error);
}

} // namespace

// Builds a table from the names used in the form text to this object's fields and handlers, then
// lets ReadComponent work through the text with it. The names are plain strings that the compiler
// cannot check, so renaming a component or handler means changing the form file and its entry here
// together.
TExtractWnd::TExtractWnd(TComponent* AOwner)
    : TForm(AOwner) {
    registerFormClasses();

    FormBindings bindings;
    bindings.field("PlayControlPanel", PlayControlPanel);
    bindings.field("Label3", Label3);
    bindings.field("Label2", Label2);
    bindings.field("Label4", Label4);
    bindings.field("FromEdit", FromEdit);
    bindings.field("ToEdit", ToEdit);
    bindings.field("FrameEdit", FrameEdit);
    bindings.field("Display", Display);
    bindings.field("AVIControlPanel", AVIControlPanel);
    bindings.field("LoopBtn", LoopBtn);
    bindings.field("PlayBtn", PlayBtn);
    bindings.field("StopBtn", StopBtn);
    bindings.field("Label5", Label5);
    bindings.field("StartBtn", StartBtn);
    bindings.field("RRBtn", RRBtn);
    bindings.field("FFBtn", FFBtn);
    bindings.field("EndBtn", EndBtn);
    bindings.field("DisplayLabel", DisplayLabel);
    bindings.field("MainMenu1", MainMenu1);
    bindings.field("FileMenu", FileMenu);
    bindings.field("Open1", Open1);
    bindings.field("SaveAudioMenu", SaveAudioMenu);
    bindings.field("N2", N2);
    bindings.field("Exit1", Exit1);
    bindings.field("FrameMenu", FrameMenu);
    bindings.field("CopyImageMenu", CopyImageMenu);
    bindings.field("N3", N3);
    bindings.field("SaveImageMenu", SaveImageMenu);
    bindings.field("SaveXtoYmenu", SaveXtoYmenu);
    bindings.field("SaveAllmenu", SaveAllmenu);
    bindings.field("N1", N1);
    bindings.field("PrintAsSeenMenu", PrintAsSeenMenu);
    bindings.field("PrinttoFitMenu", PrinttoFitMenu);
    bindings.field("View1", View1);
    bindings.field("ViewNormalMenu", ViewNormalMenu);
    bindings.field("ViewFitMenu", ViewFitMenu);
    bindings.field("N4", N4);
    bindings.field("DisplayLabelMenu", DisplayLabelMenu);
    bindings.field("PlayControlMenu", PlayControlMenu);
    bindings.field("AviControlMenu", AviControlMenu);
    bindings.field("About1", About1);
    bindings.field("AboutThis1", AboutThis1);
    bindings.field("OpenDialog", OpenDialog);
    bindings.field("SaveFrameDlg", SaveFrameDlg);
    bindings.field("SaveAudioDlg", SaveAudioDlg);
    bindings.field("PrintDialog", PrintDialog);
    bindings.field("Timer1", Timer1);

    using Notify = void (TExtractWnd::*)(TObject*);
    // The returned event outlives this helper, so it holds its own copies of the form pointer and
    // the member pointer. The helper's capture by reference is enough because it is used only
    // inside the constructor.
    const auto notify = [&](const char* name, Notify handler) {
        bindings.handler(name, TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }));
    };
    using Mouse = void (TExtractWnd::*)(TObject*, TMouseButton, TShiftState, int, int);
    const auto mouse = [&](const char* name, Mouse handler) {
        bindings.handler(
            name, TMouseEvent([this, handler](TObject* s, TMouseButton b, TShiftState shift, int x,
                                              int y) { (this->*handler)(s, b, shift, x, y); }));
    };
    // FormClose and the hit-test handler each have a signature of their own, so they are bound
    // directly rather than through the two helpers.
    bindings.handler("FormClose", TCloseEvent([this](TObject* s, TCloseAction& action) {
                         FormClose(s, action);
                     }));
    bindings.handler("MRPanel1NCHitTest", TWMNCHITTESTEvent([this](TObject* s, TWMNCHitTest m) {
                         return MRPanel1NCHitTest(s, m);
                     }));
    notify("FormCreate", &TExtractWnd::FormCreate);
    notify("FormDestroy", &TExtractWnd::FormDestroy);
    notify("Open1Click", &TExtractWnd::Open1Click);
    notify("Exit1Click", &TExtractWnd::Exit1Click);
    notify("AboutThis1Click", &TExtractWnd::AboutThis1Click);
    notify("View1Click", &TExtractWnd::View1Click);
    notify("ViewNormalMenuClick", &TExtractWnd::ViewNormalMenuClick);
    notify("ViewFitMenuClick", &TExtractWnd::ViewFitMenuClick);
    notify("DisplayLabelMenuClick", &TExtractWnd::DisplayLabelMenuClick);
    notify("PlayControlMenuClick", &TExtractWnd::PlayControlMenuClick);
    notify("AviControlMenuClick", &TExtractWnd::AviControlMenuClick);
    notify("DisplayPaint", &TExtractWnd::DisplayPaint);
    notify("DisplayResize", &TExtractWnd::DisplayResize);
    notify("FrameEditChange", &TExtractWnd::FrameEditChange);
    notify("StartBtnClick", &TExtractWnd::StartBtnClick);
    notify("EndBtnClick", &TExtractWnd::EndBtnClick);
    mouse("FFBtnMouseDown", &TExtractWnd::FFBtnMouseDown);
    mouse("FFBtnMouseUp", &TExtractWnd::FFBtnMouseUp);
    mouse("RRBtnMouseDown", &TExtractWnd::RRBtnMouseDown);
    mouse("RRBtnMouseUp", &TExtractWnd::RRBtnMouseUp);
    notify("PlayBtnClick", &TExtractWnd::PlayBtnClick);
    notify("LoopBtnClick", &TExtractWnd::LoopBtnClick);
    notify("StopBtnClick", &TExtractWnd::StopBtnClick);
    notify("Timer1Timer", &TExtractWnd::Timer1Timer);
    notify("FrameMenuClick", &TExtractWnd::FrameMenuClick);
    notify("SaveFrameClick", &TExtractWnd::SaveFrameClick);
    notify("CopyImageMenuClick", &TExtractWnd::CopyImageMenuClick);
    notify("SaveXtoYmenuClick", &TExtractWnd::SaveXtoYmenuClick);
    notify("SaveAllmenuClick", &TExtractWnd::SaveAllmenuClick);
    notify("SaveAudioClick", &TExtractWnd::SaveAudioClick);
    notify("PrintAsSeenMenuClick", &TExtractWnd::PrintAsSeenMenuClick);
    notify("PrinttoFitMenuClick", &TExtractWnd::PrinttoFitMenuClick);

    // Comes last because the form text can refer to any field or handler bound above.
    ReadComponent(*this, ExtractWndForm, bindings);
}

const ComponentClass& TExtractWnd::classInfo() {
    // Built once, on the first call, and shared by later ones. The lambda is how a form of this
    // class is created from its description, with the given owner.
    static const ComponentClass info(
        "TExtractWnd", [](TComponent* owner) { return new TExtractWnd(owner); },
        inheritProperties(TForm::classInfo()));
    return info;
}

const ComponentClass& TExtractWnd::metaClass() const {
    return classInfo();
}

void TExtractWnd::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_QUERYNEWPALETTE:
        WMQueryNewPalette(Message);
        break;
    case WM_PALETTECHANGED:
        WMPaletteChanged(Message);
        break;
    case MM_MCINOTIFY:
        MciNotify(Message);
        break;
    case WM_OPENSTARTFILE:
        WMOpenStartFile(Message);
        break;
    default:
        TForm::Dispatch(Message);
    }
}

void TExtractWnd::FormCreate(TObject*) {
    AVIFileInit();
    DrawDibHandle = DrawDibOpen();
    // A movie dropped from the desktop is opened. The panels take no files themselves, so a drop
    // on any of them reaches the form.
    DragAcceptFiles(Handle(), TRUE);
}

void TExtractWnd::FormDestroy(TObject*) {
    // Streams and file must be released while the AVIFile library is still up, so this precedes
    // AVIFileExit. It also closes the DrawDib handle, and it skips whatever is not open.
    ReleaseMovie();
    AVIFileExit();
    MciClose();
}

// Closing the main window ends the program; the application then destroys the form.
void TExtractWnd::FormClose(TObject*, TCloseAction&) {
    Application->Terminate(0);
}

void TExtractWnd::Exit1Click(TObject*) {
    Application->Terminate(0);
}

void TExtractWnd::AboutThis1Click(TObject*) {
    ShowMessage("Stillpick Version 1.0\n"
                "Steps through AVI movies frame by frame, and saves\n"
                "and prints exact stills and the movie's sound.");
}

void TExtractWnd::View1Click(TObject*) {
    // The check marks are worked out here from the current state, so the commands below change
    // only that state and never the marks.
    ViewFitMenu->SetChecked(FitToView);
    ViewNormalMenu->SetChecked(!FitToView);
    PlayControlMenu->SetChecked(PlayControlPanel->Visible());
    AviControlMenu->SetChecked(AVIControlPanel->Visible());
    DisplayLabelMenu->SetChecked(DisplayLabel->Visible());
}

void TExtractWnd::ViewNormalMenuClick(TObject*) {
    FitToView = false;
    // Must follow the change of FitToView, which DisplayResize reads to place the playback
    // picture. A 320-wide frame in a 400-wide panel starts at 200 - 160 = 40. Refresh then redraws
    // the still frame, which DisplayPaint leaves alone during playback.
    DisplayResize(this);
    Display->Refresh();
}

void TExtractWnd::ViewFitMenuClick(TObject*) {
    FitToView = true;
    // In this mode the extent is the panel's own size, so both centring offsets come to 0 and the
    // picture fills the panel.
    DisplayResize(this);
    Display->Refresh();
}

void TExtractWnd::DisplayLabelMenuClick(TObject*) {
    // Only visibility changes: GoToFrame keeps updating the caption of a hidden label, so it is
    // current when shown again.
    DisplayLabel->SetVisible(!DisplayLabel->Visible());
}

void TExtractWnd::PlayControlMenuClick(TObject*) {
    PlayControlPanel->SetVisible(!PlayControlPanel->Visible());
}

void TExtractWnd::AviControlMenuClick(TObject*) {
    AVIControlPanel->SetVisible(!AVIControlPanel->Visible());
}

// OpenMovie turns these off before it releases the old movie and on again only once the new one
// has loaded, so a failed open leaves them off. The Frame and save-audio menu items are switched
// separately there.
void TExtractWnd::EnableMovieControls(bool Enable) {
    LoopBtn->SetEnabled(Enable);
    PlayBtn->SetEnabled(Enable);
    StartBtn->SetEnabled(Enable);
    RRBtn->SetEnabled(Enable);
    FFBtn->SetEnabled(Enable);
    EndBtn->SetEnabled(Enable);
    StopBtn->SetEnabled(Enable);
    FromEdit->SetEnabled(Enable);
    ToEdit->SetEnabled(Enable);
    FrameEdit->SetEnabled(Enable);
}

TWMNCHitTest TExtractWnd::MRPanel1NCHitTest(TObject*, TWMNCHitTest M) {
    // HTLEFT makes Windows treat the point as a left sizing border. An XPos of 7 is changed; 8
    // keeps the result that came in.
    if (M.XPos < 8)
        M.Result = HTLEFT;
    return M;
}

void TExtractWnd::Open1Click(TObject*) {
    if (!OpenDialog->Execute())
        return;
    OpenFile(OpenDialog->FileName());
}

// An error that escapes (the playback device failing to open) ends the command and is shown by
// the application's error box; the cursor is restored either way.
void TExtractWnd::OpenFile(const std::string& FileName) {
    const HourGlass hourGlass;
    const auto showFirstFrame = [this] {
        GoToFrame(0);
        DisplayResize(this);
        Display->Invalidate();
    };
    if (OpenMovie(FileName)) {
        showFirstFrame();
        return;
    }
    const std::string previous = OpenedFileName;
    if (fileExists(previous) && OpenMovie(previous)) {
        showFirstFrame();
        return;
    }
    // Nothing is loaded: the display and the readout let go of the released movie.
    GoToFrame(0);
    Display->Invalidate();
}

// The message waits in the queue until Application->Run has shown the form and runs the loop, so
// the movie opens in a window on the screen and its messages have that window as their owner.
void TExtractWnd::OpenWhenShown(const std::string& FileName) {
    StartFileName = FileName;
    PostMessage(Handle(), WM_OPENSTARTFILE, 0, 0);
}

void TExtractWnd::WMOpenStartFile(TMessage& Message) {
    Message.Result = 0;
    OpenFile(std::exchange(StartFileName, {}));
}

void TExtractWnd::WMDropFiles(TMessage& Message) {
    const auto drop = static_cast<HDROP>(Message.WParam);
    std::string first(DragQueryFile(drop, 0, nullptr, 0), '\0');
    DragQueryFile(drop, 0, first.data(), static_cast<UINT>(first.size() + 1));
    DragFinish(drop);
    Message.Result = 0;
    if (!first.empty())
        OpenFile(first);
}
