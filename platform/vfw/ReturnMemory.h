// Hands memory freed by a closed movie back to the system. glibc keeps freed memory in its arenas
// (one per decoder thread that ever allocated) for the process's next allocations, so a program
// that closed a movie would otherwise go on holding what the movie's pictures and index took.
// Any thread; costs a walk over the arenas and the faults of memory used again, so it is called
// when the last handle of a file goes (a program closing its movie), not when a frame reader
// closes: frame readers opened and closed on an open file find the memory of the last one.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vfw {

inline void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vfw
