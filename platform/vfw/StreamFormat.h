// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for stream formats, shared by the streams of files read and written.
#pragma once

#include "platform/vfw/avifile.h"

#include <cstdint>
#include <span>

namespace vfw {

// AVIStreamReadFormat's contract: with a null `out` (or a size of 0) only the size is given;
// otherwise as much as fits is copied and AVIERR_BUFFERTOOSMALL says when that was not all.
// `*size` is the format's full size afterwards.
HRESULT copyFormatOut(std::span<const std::uint8_t> format, void* out, LONG* size);

// The frame rectangle that a video format describes (0, 0, width, height), or an empty one
// when the format holds no bitmap header.
RECT frameOfFormat(std::span<const std::uint8_t> format);

} // namespace vfw
