// Printing the current frame, as seen on screen or fitted to the page.
#include "app/Unit1.h"

void TExtractWnd::PrintAsSeenMenuClick(vcl::TObject*) {}

void TExtractWnd::PrinttoFitMenuClick(vcl::TObject*) {}
