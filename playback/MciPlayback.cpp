// SPDX-License-Identifier: GPL-3.0-or-later
// Playback of a frame range through the MCI "AVIVideo" device, its readout and notification.
//
// The device plays on its own and answers only through MM_MCINOTIFY posted to the form, so a
// notification is always handled after the command that caused it has returned.
#include "app/Unit1.h"
#include "platform/mci/mci.h"

#include <string>

namespace {

template <class Record>
std::uintptr_t address(Record& record) {
    return reinterpret_cast<std::uintptr_t>(&record);
}

} // namespace

// A device is sent play, stop and position commands only for the movie it was opened on: after a
// file without video, the device still open (if any) belongs to an earlier file.
bool TExtractWnd::MciOnMovie() const {
    return MciOpened && HasVideo;
}

void TExtractWnd::MciOpen() {
    if (FileLoaded)
        MciClose();
    MciOpened = false;
    UseNotify = true;

    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "AVIVideo";
    MciFlags = MCI_WAIT;
    UseNotify = false;
    if (!MciFileName.empty()) {
        MciFlags |= MCI_OPEN_ELEMENT;
        open.lpstrElementName = MciFileName.c_str();
    }
    MciFlags |= MCI_OPEN_TYPE;
    open.dwCallback = static_cast<DWORD>(Handle());

    if (mciSendCommand(0, MCI_OPEN, MciFlags, address(open)) != MMSYSERR_NOERROR)
        throw EMCIDeviceError("Unable to Open the AVI File");

    MciOpened = true;
    MciDeviceId = open.wDeviceID;
    if (HasVideo) {
        MciSetWindow();
        Invalidate();
    }
}

void TExtractWnd::MciClose() {
    if (MciDeviceId == 0)
        return;
    MCI_GENERIC_PARMS close{};
    close.dwCallback = static_cast<DWORD>(Handle());
    MciFlags = MCI_WAIT;
    UseNotify = false;
    if (mciSendCommand(MciDeviceId, MCI_CLOSE, MciFlags, address(close)) == MMSYSERR_NOERROR)
        MciDeviceId = 0;
}

void TExtractWnd::MciStop() {
    if (!MciOnMovie())
        return;
    MCI_GENERIC_PARMS stop{};
    stop.dwCallback = static_cast<DWORD>(Handle());
    MciFlags = MCI_WAIT;
    UseNotify = false;
    mciSendCommand(MciDeviceId, MCI_STOP, MciFlags, address(stop));
}

void TExtractWnd::MciSetWindow() {
    if (!HasVideo || !MciOpened)
        return;
    MCI_DGV_WINDOW_PARMS window{};
    window.hWnd = Display->Handle();
    MciFlags = MCI_WAIT | MCI_DGV_WINDOW_HWND;
    mciSendCommand(MciDeviceId, MCI_WINDOW, MciFlags, address(window));
}

void TExtractWnd::MciPutDestination(RECT Rect) {
    if (!FileLoaded || !HasVideo)
        return;
    MCI_DGV_RECT_PARMS put{};
    put.rc = Rect;
    MciFlags = MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION;
    mciSendCommand(MciDeviceId, MCI_PUT, MciFlags, address(put));
}

void TExtractWnd::MciPlay() {
    MCI_PLAY_PARMS play{};
    MciFlags = 0;
    if (UseNotify) {
        MciFlags = MCI_NOTIFY;
        UseNotify = false;
    }
    if (UseFrom) {
        MciFlags |= MCI_FROM;
        if (FromEdit->Value() > FromEdit->MaxValue())
            FromEdit->SetValue(FromEdit->MaxValue());
        play.dwFrom = static_cast<DWORD>(FromEdit->Value());
        UseFrom = false;
    }
    if (UseTo) {
        MciFlags |= MCI_TO;
        // In 64 bits, so that the lowest value typed in is corrected rather than wrapped around.
        if (std::int64_t{ToEdit->Value()} - 1 < ToEdit->MinValue())
            ToEdit->SetValue(ToEdit->MinValue());
        // The device plays to the frame before To: To 0 asks for position -1, all bits set.
        play.dwTo = static_cast<DWORD>(ToEdit->Value()) - 1;
        UseTo = false;
    }
    play.dwCallback = static_cast<DWORD>(Handle());
    mciSendCommand(MciDeviceId, MCI_PLAY, MciFlags, address(play));
}

void TExtractWnd::EnablePlayButtons(bool Enable) {
    LoopBtn->SetEnabled(Enable);
    PlayBtn->SetEnabled(Enable);
    StartBtn->SetEnabled(Enable);
    RRBtn->SetEnabled(Enable);
    FFBtn->SetEnabled(Enable);
    EndBtn->SetEnabled(Enable);
    StopBtn->SetEnabled(true);
}

// Without a device opened on the movie (a file without video) there is nothing to play: the
// window stays as it is.
void TExtractWnd::PlayBtnClick(vcl::TObject*) {
    if (!MciOnMovie())
        return;
    Playing = true;
    EnablePlayButtons(false);
    UseFrom = true;
    UseTo = true;
    UseNotify = true;
    Timer1->SetEnabled(true);
    PlayOnce = true;
    MciPlay();
}

void TExtractWnd::LoopBtnClick(vcl::TObject*) {
    if (!MciOnMovie())
        return;
    Playing = true;
    EnablePlayButtons(false);
    Looping = true;
    UseFrom = true;
    UseTo = true;
    UseNotify = true;
    Timer1->SetEnabled(true);
    MciPlay();
}

void TExtractWnd::StopBtnClick(vcl::TObject*) {
    Looping = false;
    Timer1->SetEnabled(false);
    UseNotify = true;
    PlayOnce = false;
    RestoreFrame = true;
    MciStop();
    EnablePlayButtons(true);
    Playing = false;
}

void TExtractWnd::Timer1Timer(vcl::TObject*) {
    if (!MciOnMovie())
        return;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_POSITION;
    MciFlags = MCI_STATUS_ITEM;
    mciSendCommand(MciDeviceId, MCI_STATUS, MciFlags, address(status));
    CurrentFrame = static_cast<std::int32_t>(status.dwReturn);
    DisplayLabel->SetCaption(FrameReadout('=', CurrentFrame));
}

void TExtractWnd::MciNotify(vcl::TMessage& Message) {
    // A superseded request was replaced by a later one, whose own notification ends or repeats
    // the play: acting on both would start plays that nobody asked for, each superseding the one
    // before.
    if (Message.WParam == MCI_NOTIFY_SUPERSEDED)
        return;
    // A message box of the open runs the event loop before the new movie is loaded: the
    // notification acts on the movie the open leaves loaded.
    if (OpeningMovie) {
        DeferredNotify = Message;
        return;
    }

    // The movie that played was replaced by one the device was not opened on (a file without
    // video, or one the device could not open): its play ends here, quietly, and the controls
    // stay as the open left them.
    if ((Looping || PlayOnce) && !MciOnMovie()) {
        Timer1->SetEnabled(false);
        Looping = false;
        PlayOnce = false;
        RestoreFrame = false;
        Playing = false;
        return;
    }

    if (Looping) {
        UseFrom = true;
        UseTo = true;
        UseNotify = true;
        MciPlay();
        return;
    }
    if (PlayOnce) {
        Timer1->SetEnabled(false);
        StopBtnClick(this);
        GoToFrame(ToEdit->Value());
    }
    // The panel shows the frame positioned on, not the device's last picture before it.
    if (RestoreFrame) {
        GoToFrame(CurrentFrame);
        RestoreFrame = false;
        Display->Invalidate();
    }
}
