// Playback of a frame range through the MCI "AVIVideo" device, its readout and notification.
#include "app/Unit1.h"

void TExtractWnd::MciOpen() {}

void TExtractWnd::MciClose() {}

void TExtractWnd::MciStop() {}

void TExtractWnd::MciSetWindow() {}

void TExtractWnd::MciPutDestination(RECT) {}

void TExtractWnd::MciPlay() {}

void TExtractWnd::EnablePlayButtons(bool) {}

void TExtractWnd::PlayBtnClick(vcl::TObject*) {}

void TExtractWnd::LoopBtnClick(vcl::TObject*) {}

void TExtractWnd::StopBtnClick(vcl::TObject*) {}

void TExtractWnd::Timer1Timer(vcl::TObject*) {}

void TExtractWnd::MciNotify(vcl::TMessage&) {}
