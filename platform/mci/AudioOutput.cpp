// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/AudioOutput.h"

#ifdef STILLPICK_PULSEAUDIO
#include "platform/mci/PulseOutput.h"
#endif

#include <cstdlib>
#include <string_view>

namespace mci {

std::unique_ptr<AudioOutput> makeAudioOutput() {
    const char* choice = std::getenv("STILLPICK_AUDIO_OUTPUT");
    // Tested before the sound server is tried, so this setting never opens a connection; unset or
    // any other value goes on.
    if (choice && std::string_view(choice) == "null")
        return makeSilentOutput();
#ifdef STILLPICK_PULSEAUDIO
    // A null result falls through to the silent output.
    if (auto pulse = connectPulseOutput())
        return pulse;
#endif
    return makeSilentOutput();
}

} // namespace mci
