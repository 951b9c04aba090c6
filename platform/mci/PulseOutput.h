// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output on the desktop's sound server, through PulseAudio's asynchronous API (which
// PipeWire serves too). Each range plays in a stream of its own, created by `start` and dropped by
// `stop`; the stream's own clock (the sound heard, the server's latency taken into account) is the
// position. A range without sound, a stream the server refuses, or one whose server goes away
// while it plays, runs on the steady clock (from where the stream's clock stopped).
//
// The output connects when it is made and again at the `start` of a range with sound whenever the
// connection has failed or ended (the server restarted, or none ran): one try, which holds `start`
// up a second at most, and none within a few seconds of a try that failed.
//
// The server's thread calls back into the output under the main loop's lock; every member takes
// that lock, so position may be asked from any thread except that one.
#pragma once

#include "platform/mci/AudioOutput.h"

#include <memory>

namespace mci {

// Null only when PulseAudio's main loop cannot run; without a server the output plays silently on
// the steady clock until a later `start` finds one (none is started for the asking).
std::unique_ptr<AudioOutput> connectPulseOutput();

} // namespace mci
