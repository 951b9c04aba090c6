// The frame spin edit and the to-start, to-end, forward and backward buttons.
#include "app/Unit1.h"

void TExtractWnd::FrameEditChange(vcl::TObject*) {}

void TExtractWnd::StartBtnClick(vcl::TObject*) {}

void TExtractWnd::EndBtnClick(vcl::TObject*) {}

void TExtractWnd::FFBtnMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {}

void TExtractWnd::FFBtnMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {}

void TExtractWnd::RRBtnMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {}

void TExtractWnd::RRBtnMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {}
