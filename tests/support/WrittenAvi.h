// SPDX-License-Identifier: GPL-3.0-or-later
// AVI files with streams no FFmpeg command makes (no usable stream, no frames, a video format no
// decoder knows), written through AVIFile's writer.
#pragma once

#include "platform/vfw/avifile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace movietest {

struct WrittenStream {
    FOURCC type = streamtypeVIDEO;
    std::vector<std::uint8_t> format;
    std::vector<std::vector<std::uint8_t>> chunks; // one sample each, all key frames
};

// Writes `path` with the given stream, or with no stream at all; true when every call succeeded.
bool writeAvi(const std::string& path, const std::optional<WrittenStream>& stream);

// A BITMAPINFOHEADER of `width` x `height` pixels at 24 bits with the given compression.
std::vector<std::uint8_t> videoFormat(int width, int height, FOURCC compression = 0);

} // namespace movietest
