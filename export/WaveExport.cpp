// Writing the movie's first audio stream to a wave file.
#include "app/Unit1.h"

void TExtractWnd::SaveAudioClick(vcl::TObject*) {}
