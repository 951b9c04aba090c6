// Drawing the current frame into the display panel, and the palette messages.
#include "app/Unit1.h"

void TExtractWnd::DisplayPaint(vcl::TObject*) {}

void TExtractWnd::DisplayResize(vcl::TObject*) {}

void TExtractWnd::WMQueryNewPalette(vcl::TMessage&) {}

void TExtractWnd::WMPaletteChanged(vcl::TMessage&) {}
