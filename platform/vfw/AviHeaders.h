// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed headers of an AVI file ('avih' and 'strh'), as plain values. Parsing accepts short
// chunks (missing fields are 0); serialising writes the full published sizes.
#pragma once

#include "platform/vfw/riff/Bytes.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vfw {

// Flags of 'avih'; AVIFILEINFO.dwFlags uses the same bits.
constexpr DWORD avifHasIndex = 0x00000010;
constexpr DWORD avifIsInterleaved = 0x00000100;

struct MainHeader {
    DWORD microSecPerFrame = 0;
    DWORD maxBytesPerSec = 0;
    DWORD paddingGranularity = 0;
    DWORD flags = 0;
    DWORD totalFrames = 0;
    DWORD initialFrames = 0;
    DWORD streams = 0;
    DWORD suggestedBufferSize = 0;
    DWORD width = 0;
    DWORD height = 0;
};

struct StreamHeader {
    FOURCC type = 0;
    FOURCC handler = 0;
    DWORD flags = 0;
    WORD priority = 0;
    WORD language = 0;
    DWORD initialFrames = 0;
    DWORD scale = 0;
    DWORD rate = 0;
    DWORD start = 0;
    DWORD length = 0;
    DWORD suggestedBufferSize = 0;
    DWORD quality = 0;
    DWORD sampleSize = 0;
    RECT frame{};
};

constexpr std::uint32_t mainHeaderSize = 56;
constexpr std::uint32_t streamHeaderSize = 56;

MainHeader parseMainHeader(std::span<const std::uint8_t> data);
StreamHeader parseStreamHeader(std::span<const std::uint8_t> data);

void appendMainHeader(riff::ByteWriter& out, const MainHeader& header);
void appendStreamHeader(riff::ByteWriter& out, const StreamHeader& header);

} // namespace vfw
