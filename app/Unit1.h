// SPDX-License-Identifier: GPL-3.0-or-later
// TExtractWnd: the program's one main window and all of its state.
//
// The layout comes from the text form file Unit1.dfm compiled into the program; its components
// are owned by the form and reached through the fields below. The member functions are defined in
// the folder of the subsystem they belong to (app/, avi/, playback/, export/). Everything runs on
// the user-interface thread.
#pragma once

#include "controls/Abbtn.h"
#include "controls/Aspedit.h"
#include "controls/Mrpanel.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vfw/avifile.h"
#include "platform/vfw/drawdib.h"
#include "platform/win/shellapi.h"

#include <cstdint>
#include <optional>
#include <string>

// Raised by MciOpen when the playback device cannot be opened on the movie.
class EMCIDeviceError : public vcl::Exception {
public:
    using Exception::Exception;
};

class TExtractWnd : public vcl::TForm {
public:
    explicit TExtractWnd(vcl::TComponent* AOwner);

    const vcl::ComponentClass& metaClass() const override;
    static const vcl::ComponentClass& classInfo();

    // Components of the form, top to bottom.
    TMRPanel* PlayControlPanel = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    TASpinEdit* FromEdit = nullptr;
    TASpinEdit* ToEdit = nullptr;
    TASpinEdit* FrameEdit = nullptr;
    TMRPanel* Display = nullptr;
    TMRPanel* AVIControlPanel = nullptr;
    TABitbtn* LoopBtn = nullptr;
    TABitbtn* PlayBtn = nullptr;
    TABitbtn* StopBtn = nullptr;
    vcl::TLabel* Label5 = nullptr;
    TABitbtn* StartBtn = nullptr;
    TABitbtn* RRBtn = nullptr;
    TABitbtn* FFBtn = nullptr;
    TABitbtn* EndBtn = nullptr;
    vcl::TLabel* DisplayLabel = nullptr;

    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* FileMenu = nullptr;
    vcl::TMenuItem* Open1 = nullptr;
    vcl::TMenuItem* SaveAudioMenu = nullptr; // enabled while the loaded movie has sound
    vcl::TMenuItem* N2 = nullptr;
    vcl::TMenuItem* Exit1 = nullptr;
    vcl::TMenuItem* FrameMenu = nullptr;
    vcl::TMenuItem* CopyImageMenu = nullptr;
    vcl::TMenuItem* N3 = nullptr;
    vcl::TMenuItem* SaveImageMenu = nullptr;
    vcl::TMenuItem* SaveXtoYmenu = nullptr;
    vcl::TMenuItem* SaveAllmenu = nullptr;
    vcl::TMenuItem* N1 = nullptr;
    vcl::TMenuItem* PrintAsSeenMenu = nullptr;
    vcl::TMenuItem* PrinttoFitMenu = nullptr;
    vcl::TMenuItem* View1 = nullptr;
    vcl::TMenuItem* ViewNormalMenu = nullptr;
    vcl::TMenuItem* ViewFitMenu = nullptr;
    vcl::TMenuItem* N4 = nullptr;
    vcl::TMenuItem* DisplayLabelMenu = nullptr;
    vcl::TMenuItem* PlayControlMenu = nullptr;
    vcl::TMenuItem* AviControlMenu = nullptr;
    vcl::TMenuItem* About1 = nullptr;
    vcl::TMenuItem* AboutThis1 = nullptr;

    vcl::TOpenDialog* OpenDialog = nullptr;
    vcl::TSaveDialog* SaveFrameDlg = nullptr;
    vcl::TSaveDialog* SaveAudioDlg = nullptr;
    vcl::TPrintDialog* PrintDialog = nullptr;
    vcl::TTimer* Timer1 = nullptr;

    // Start-up, main window, File, View and About commands (app/Unit1.cpp).
    void FormCreate(vcl::TObject* Sender);
    void FormDestroy(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    // The open command: the open dialog, then OpenFile with the name chosen.
    void Open1Click(vcl::TObject* Sender);
    // Opens `FileName` as the open command opens the name chosen in its dialog: the hourglass,
    // OpenMovie, the reload of the file opened before when that fails, the first frame shown.
    void OpenFile(const std::string& FileName);
    // OpenFile(FileName) once the message loop runs, the window shown: the movie named on the
    // command line.
    void OpenWhenShown(const std::string& FileName);
    void Exit1Click(vcl::TObject* Sender);
    void AboutThis1Click(vcl::TObject* Sender);
    void View1Click(vcl::TObject* Sender);
    void ViewNormalMenuClick(vcl::TObject* Sender);
    void ViewFitMenuClick(vcl::TObject* Sender);
    void DisplayLabelMenuClick(vcl::TObject* Sender);
    void PlayControlMenuClick(vcl::TObject* Sender);
    void AviControlMenuClick(vcl::TObject* Sender);
    // Switches the seven transport buttons and the three spin edits together.
    void EnableMovieControls(bool Enable);
    // A hit-test handler for a panel's OnNCHitTest: points left of client x 8 become HTLEFT.
    vcl::TWMNCHitTest MRPanel1NCHitTest(vcl::TObject* Sender, vcl::TWMNCHitTest M);

    // Movie state (avi/MovieState.cpp).
    bool OpenMovie(const std::string& FileName);
    void ReleaseMovie();

    // Frame positioning and readout (avi/FramePosition.cpp).
    void GoToFrame(std::int32_t Frame);
    // The readout of `Frame`: " FRAME", `Mark` (':' still, '=' playing), the number, " TIME: ",
    // minutes, ":", seconds.
    std::string FrameReadout(char Mark, std::int32_t Frame) const;

    // Frame display (avi/FrameDisplay.cpp).
    void DisplayPaint(vcl::TObject* Sender);
    void DisplayResize(vcl::TObject* Sender);
    void WMQueryNewPalette(vcl::TMessage& Message);
    void WMPaletteChanged(vcl::TMessage& Message);

    // Frame stepping controls (playback/FrameStepping.cpp).
    void FrameEditChange(vcl::TObject* Sender);
    void StartBtnClick(vcl::TObject* Sender);
    void EndBtnClick(vcl::TObject* Sender);
    void FFBtnMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                        int X, int Y);
    void FFBtnMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                      int Y);
    void RRBtnMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                        int X, int Y);
    void RRBtnMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                      int Y);

    // MCI playback (playback/MciPlayback.cpp).
    void MciOpen();
    void MciClose();
    void MciStop();
    void MciSetWindow();
    void MciPutDestination(RECT Rect);
    void MciPlay();
    void EnablePlayButtons(bool Enable);
    void PlayBtnClick(vcl::TObject* Sender);
    void LoopBtnClick(vcl::TObject* Sender);
    void StopBtnClick(vcl::TObject* Sender);
    void Timer1Timer(vcl::TObject* Sender);
    void MciNotify(vcl::TMessage& Message);

    // Frame image export (export/FrameImageExport.cpp).
    void FrameMenuClick(vcl::TObject* Sender);
    void SaveFrameClick(vcl::TObject* Sender);
    void CopyImageMenuClick(vcl::TObject* Sender);
    void SaveXtoYmenuClick(vcl::TObject* Sender);
    void SaveAllmenuClick(vcl::TObject* Sender);

    // Wave audio export (export/WaveExport.cpp).
    void SaveAudioClick(vcl::TObject* Sender);

    // Frame printing (export/FramePrinting.cpp).
    void PrintAsSeenMenuClick(vcl::TObject* Sender);
    void PrinttoFitMenuClick(vcl::TObject* Sender);

protected:
    // The form's own messages: the two palette messages, the playback device's notification and
    // the open of the movie named on the command line.
    void Dispatch(vcl::TMessage& Message) override;
    // Files dropped on the window: the first is opened as OpenFile opens a chosen name.
    void WMDropFiles(vcl::TMessage& Message) override;

private:
    // The movie OpenWhenShown was given, opened at its posted message.
    std::string StartFileName;
    void WMOpenStartFile(vcl::TMessage& Message);

    // Display mode: true fits the frame to the display panel, false shows it at its own size.
    bool FitToView = false;
    // Extent of the playback picture computed by the last DisplayResize.
    std::int32_t DestWidth = 0;
    std::int32_t DestHeight = 0;

    // Movie state: the open file, its first video and audio streams and the current frame.
    std::string OpenedFileName;
    std::string MciFileName;
    PAVIFILE AviFile = nullptr;
    AVIFILEINFO FileInfo{};
    AVISTREAMINFO VideoInfo{};
    AVISTREAMINFO AudioInfo{};
    PAVISTREAM VideoStream = nullptr;
    PAVISTREAM AudioStream = nullptr;
    PGETFRAME FrameReader = nullptr;
    bool FileLoaded = false;
    std::int32_t CurrentFrame = 0;
    bool HasVideo = false;
    bool HasAudio = false;
    // Owned by FrameReader: valid until its next frame or until it is closed.
    LPBITMAPINFOHEADER CurrentDib = nullptr;
    HDRAWDIB DrawDibHandle = 0;

    // Frame stepping: a forward or backward button is held and its stepping loop runs.
    bool FFHeld = false;
    bool RRHeld = false;
    // The loop of a held stepping button: `Step` frames a pass until `Held` is cleared.
    void StepWhileHeld(bool& Held, const TABitbtn* Button, std::int32_t Step);

    // Playback: the MCI device, the one-shot requests of the next play and the play modes.
    DWORD MciDeviceId = 0;
    bool MciOpened = false;
    DWORD MciFlags = 0;
    bool UseFrom = false;
    bool UseTo = false;
    bool UseNotify = false;
    bool Looping = false;
    bool PlayOnce = false;
    bool RestoreFrame = false;
    bool Playing = false;
    // The device is open on the loaded movie, which has video.
    bool MciOnMovie() const;
    // A movie is being opened (its message boxes may run the event loop); a notification that
    // arrives meanwhile waits in DeferredNotify until the open is over.
    bool OpeningMovie = false;
    std::optional<vcl::TMessage> DeferredNotify;
    void EndOpeningMovie();
};
