// SPDX-License-Identifier: GPL-3.0-or-later
// Handing memory freed by a closed movie back to the system. Any thread.
//
// glibc gives each thread that allocates an arena of its own: libavcodec's frame and slice threads
// keep their decoder state there (at 1080p H.264 about 3 MiB per thread, one thread per CPU).
// When a decoder closes, all of it is freed into the top chunk of its thread's arena, and glibc
// gives such a top back only when a free that reaches it finds it larger than the trim threshold:
// malloc_trim() returns the free chunks inside every arena but never the top of a thread's arena.
// Left to itself glibc raises that threshold to twice the largest block it has unmapped (a picture,
// several MiB), and small blocks freed last sit in fast bins that reach the top only when
// malloc_trim() merges them, too late: a closed movie's decoders would stay in every arena.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#include <mutex>
#endif

namespace vfw {

// Fixes glibc's thresholds, for a program that opens and closes movies, once at its start: blocks
// of up to 32 MiB (a 4K picture) come from the arenas, as glibc's own adjustment ends up doing once
// a picture has been freed; every free reaches the top (no fast bins: the per-thread cache still
// serves small blocks), and a top larger than glibc's default trim threshold goes back to the
// system as it is freed, in every arena, also when the last frees come after returnFreedMemory().
// The library never calls it, the allocator being its caller's to set (without it a closed 1080p
// H.264 movie leaves about 9 MiB resident). Once per process.
inline void returnMemoryAsItIsFreed() {
#if defined(__GLIBC__)
    static std::once_flag fixed;
    std::call_once(fixed, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        mallopt(M_MXFAST, 0);
    });
#endif
}

// Returns the free chunks inside every arena (holes that a top trim cannot reach). It costs a walk
// over the arenas and the faults of memory used again, so it is called when the last handle of a
// file goes (a program closing its movie), not when a frame reader closes: frame readers opened and
// closed on an open file find the memory of the last one.
inline void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vfw
