// SPDX-License-Identifier: GPL-3.0-or-later
// The frame spin edit and the to-start, to-end, forward and backward buttons.
#include "app/Unit1.h"

#include <chrono>

using namespace vcl;

void TExtractWnd::FrameEditChange(TObject*) {
    GoToFrame(FrameEdit->Value());
    DisplayPaint(this);
}

void TExtractWnd::StartBtnClick(TObject*) {
    GoToFrame(0);
    DisplayPaint(this);
}

void TExtractWnd::EndBtnClick(TObject*) {
    // Asked of the stream at the moment of the click; there is none when the file has no video.
    GoToFrame(VideoStream ? AVIStreamLength(VideoStream) - 1 : -1);
    DisplayPaint(this);
}

// The press-and-hold loops: one step per pass, messages handled in between, so the release of the
// button (handled inside the loop) ends it after that pass's step. Until the desktop's
// press-and-hold delay has passed since the press, a press may still be a click: after the first
// step the loop only waits for messages, so that a click of a human's length moves one frame.
// The loop also ends when the program is ending, which it otherwise could not do from inside the
// loop, and when the button is disabled under it (a failed open inside the loop), as a disabled
// button hears no release.
void TExtractWnd::StepWhileHeld(bool& Held, const TABitbtn* Button, std::int32_t Step) {
    if (Held)
        return;
    Held = true;
    const auto Pressed = std::chrono::steady_clock::now();
    const auto HoldDelay = Application->pressAndHoldDelay();
    bool FirstPass = true;
    do {
        Application->ProcessMessages();
        const auto HeldFor = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - Pressed);
        if (FirstPass || HeldFor >= HoldDelay) {
            GoToFrame(CurrentFrame + Step);
            DisplayPaint(this);
        } else {
            Application->HandleMessage(HoldDelay - HeldFor);
        }
        FirstPass = false;
    } while (Held && Button->Enabled() && !Application->Terminated());
    Held = false;
}

void TExtractWnd::FFBtnMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    StepWhileHeld(FFHeld, FFBtn, +1);
}

void TExtractWnd::FFBtnMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    FFHeld = false;
}

void TExtractWnd::RRBtnMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    StepWhileHeld(RRHeld, RRBtn, -1);
}

void TExtractWnd::RRBtnMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    RRHeld = false;
}
