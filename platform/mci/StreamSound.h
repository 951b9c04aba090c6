// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a range of frames, decoded from the movie's first audio stream: libavcodec for the
// stream's format (found from its wave format tag through FFmpeg's RIFF table, the sub-format's for
// WAVE_FORMAT_EXTENSIBLE), libswresample to interleaved 32-bit float with the stream's own rate and
// channels (more than eight mixed down to stereo). The sound starts at the time of the range's
// first frame (the stream's start and rate honoured, silence where the stream has nothing yet)
// and lasts exactly as long as the range; a stream that ends early is followed by silence.
#pragma once

#include "platform/mci/AudioOutput.h"
#include "platform/vfw/avifile.h"

#include <memory>

namespace mci {

// Null when the stream's format cannot be decoded.
std::unique_ptr<AudioSource> openStreamSound(PAVISTREAM stream, Micros from, Micros duration);

} // namespace mci
