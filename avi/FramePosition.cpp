// Positioning on a frame and the frame readout.
#include "app/Unit1.h"

void TExtractWnd::GoToFrame(std::int32_t) {}
