/*
 * Chooses between the sound server's output and the silent one; the environment is read at each
 * call, and only exactly "null" skips connecting.
 */
#include "platform/mci/AudioOutput.h"

#include "platform/mci/PulseOutput.h"

#include <cstdlib>
#include <string_view>

namespace mci {

std::unique_ptr<AudioOutput> makeAudioOutput() {
    const char* choice = std::getenv("STILLPICK_AUDIO_OUTPUT");
    if (choice && std::string_view(choice) == "null")
        return makeSilentOutput();
    if (auto pulse = connectPulseOutput())
        return pulse;
    return makeSilentOutput();
}

} // namespace mci
