// SPDX-License-Identifier: GPL-3.0-or-later
// How many CPUs this process may keep busy: the CPUs its affinity mask allows, fewer when its
// control group's CPU quota (cgroup v2 cpu.max, or v1's CFS quota) grants less time than that.
// What the decoders size their threads by, so that a process pinned to one core runs one.
// Any thread; reads the system's state each call.
#pragma once

namespace vfw::decode {

// At least 1.
unsigned usableCpus();

} // namespace vfw::decode
