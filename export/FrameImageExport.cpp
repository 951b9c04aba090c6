// The Image menu's captions and saving the current frame as a bitmap file.
#include "app/Unit1.h"

void TExtractWnd::FrameMenuClick(vcl::TObject*) {}

void TExtractWnd::SaveFrameClick(vcl::TObject*) {}

void TExtractWnd::CopyImageMenuClick(vcl::TObject*) {}

void TExtractWnd::SaveXtoYmenuClick(vcl::TObject*) {}

void TExtractWnd::SaveAllmenuClick(vcl::TObject*) {}
