// SPDX-License-Identifier: GPL-3.0-or-later
/* Preloaded into the OpenCV peer: the CPUs it counts are those its affinity mask lets it use, as
 * FFmpeg's own tools count them, so that its decoder starts as many threads as ours. OpenCV sizes
 * its FFmpeg decoder from the CPUs online. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

static long usable(void) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    return CPU_COUNT(&set);
}

long sysconf(int name) {
    static long (*real)(int);
    if (name == _SC_NPROCESSORS_ONLN || name == _SC_NPROCESSORS_CONF) {
        const long cpus = usable();
        if (cpus > 0)
            return cpus;
    }
    if (!real)
        real = (long (*)(int))dlsym(RTLD_NEXT, "sysconf");
    return real(name);
}

int get_nprocs(void) {
    const long cpus = usable();
    return cpus > 0 ? (int)cpus : 1;
}

int get_nprocs_conf(void) {
    return get_nprocs();
}
