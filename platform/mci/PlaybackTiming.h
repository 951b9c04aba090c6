// SPDX-License-Identifier: GPL-3.0-or-later
// Not part of the MCI interface: what the benchmarks read of an open "AVIVideo" device to see how
// its pictures kept time with the sound. Any thread.
#pragma once

#include "platform/mci/mci.h"

#include <cstdint>

struct MCI_PLAYBACK_TIMING {
    std::uint64_t presented; // pictures handed to the window since the device opened
    double meanLateMs;       // how far the clock had passed their due time, on average
    double worstLateMs;      // and at most
    DWORD skipped;           // frames not shown because they were late
};

// False for an unknown device.
bool mciGetPlaybackTiming(MCIDEVICEID id, MCI_PLAYBACK_TIMING& timing);
