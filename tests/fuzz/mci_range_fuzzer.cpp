// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: what the playback device sets up to play a range. The input is written to a
// file and opened as the device opens its movie; ranges drawn from the input's bytes are checked
// against the clock as a play request is, and for each range taken its sound is decoded from the
// start (the first seconds of it) and its first pictures are decoded. Anything but a clean return
// is a fault.
#include "platform/mci/Movie.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Bounds for one input, so that a range of years stays quick.
constexpr int ranges = 8;
constexpr LONG picturesPerRange = 4;
constexpr std::size_t soundFrames = 1 << 17;

void playRange(mci::Movie& movie, LONG from, LONG to) {
    const std::optional<mci::Range> range = movie.range(from, to);
    if (!range)
        return;
    range->duration();
    if (const std::unique_ptr<mci::AudioSource> sound = movie.sound(*range)) {
        std::array<float, 4096> block{};
        const auto channels = static_cast<std::size_t>(std::max(sound->channels(), 1));
        for (std::size_t read = 0; read < soundFrames && !sound->exhausted();) {
            const std::size_t samples = sound->read(block);
            if (samples == 0)
                break;
            read += samples / channels;
        }
    }
    movie.isKeyFrame(from);
    for (LONG frame = from; frame <= to && frame < from + picturesPerRange; ++frame)
        if (const mci::SharedPicture picture = movie.picture(frame))
            range->offset(picture->frame());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzinput::InputFile input(data, size);
    fuzzinput::Order order(data, size);
    auto opened = mci::Movie::open(input.path());
    auto* movie = std::get_if<std::unique_ptr<mci::Movie>>(&opened);
    if (!movie)
        return 0;
    const LONG length = (*movie)->length();
    if (length <= 0)
        return 0;
    // The whole movie, its last frame alone, and ranges anywhere.
    playRange(**movie, 0, length - 1);
    playRange(**movie, length - 1, length - 1);
    for (int i = 0; i < ranges; ++i) {
        const LONG a = order.next(length);
        const LONG b = order.next(length);
        playRange(**movie, std::min(a, b), std::max(a, b));
    }
    (*movie)->releaseSpareMemory();
    return 0;
}
