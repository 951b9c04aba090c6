// Hands memory freed by a closed movie back to the system. glibc keeps freed memory in its arenas
// (one per decoder thread that ever allocated) for the process's next allocations, so a program
// that closed a movie would otherwise go on holding what the movie's pictures and index took.
// Any thread; costs a walk over the arenas, so it is called when a frame reader or file closes.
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
