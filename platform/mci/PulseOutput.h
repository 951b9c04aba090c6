// The audio output on the desktop's sound server, through PulseAudio's asynchronous API (which
// PipeWire serves too). Each range plays in a stream of its own, created by `start` and dropped by
// `stop`; the stream's own clock (the sound heard, the server's latency taken into account) is the
// position. A range without sound, or a stream the server refuses, runs on the steady clock.
//
// The server's thread calls back into the output under the main loop's lock; every member takes
// that lock, so position may be asked from any thread except that one.
#pragma once

#include "platform/mci/AudioOutput.h"

#include <memory>

namespace mci {

// Null when no sound server answers (none is started for the asking).
std::unique_ptr<AudioOutput> connectPulseOutput();

} // namespace mci
