// SPDX-License-Identifier: GPL-3.0-or-later
// Multimedia records: the wave formats that AVI and WAVE files carry.
#pragma once

#include "platform/win/windef.h"

#pragma pack(push, 1)

// Describes wave formats as byte-exact records: packing to one byte keeps WAVEFORMATEX at 18
// bytes, where the alignment of its DWORD fields would otherwise pad it to 20.
struct WAVEFORMAT {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
};
static_assert(sizeof(WAVEFORMAT) == 14);

struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample;
};
static_assert(sizeof(PCMWAVEFORMAT) == 16);

// The first 16 bytes match PCMWAVEFORMAT field for field; cbSize follows them.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
static_assert(sizeof(WAVEFORMATEX) == 18);

#pragma pack(pop)

constexpr WORD WAVE_FORMAT_PCM = 1;
