// SPDX-License-Identifier: GPL-3.0-or-later
// An AVI movie of any length with nothing but silence: 16-bit stereo PCM at 44.1 kHz in chunks of
// one second. The sound is never written: it is a hole of the sparse file, so even hours of it
// take no room on disk and no time to make. Past 1 GiB the chunks go on in OpenDML 'AVIX'
// segments. There is no index: readers find the chunks by walking the 'movi' lists.
#pragma once

#include <cstdint>
#include <string>

namespace movietest {

constexpr std::uint32_t silentRate = 44100;
constexpr std::uint32_t silentBlock = 4; // bytes of one sample of both channels

// Writes the movie to `path` with `samples` samples; true when every write succeeded.
bool writeSilentAvi(const std::string& path, std::uint32_t samples);

} // namespace movietest
