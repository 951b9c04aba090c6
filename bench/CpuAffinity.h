// SPDX-License-Identifier: GPL-3.0-or-later
// The CPUs a benchmark runs on: those this thread may use, and a guard that narrows them. Threads
// and processes started meanwhile inherit the narrowed set, so that both sides of a comparison
// get the same CPUs.
#pragma once

#include <sched.h>
#include <vector>

namespace bench {

// The CPUs this thread may run on, in increasing order.
inline std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

// Runs this thread, and the threads and processes it starts, on `cpus` alone for as long as it
// lives.
class OnCpus {
public:
    explicit OnCpus(const std::vector<int>& cpus) {
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t some;
        CPU_ZERO(&some);
        for (const int cpu : cpus)
            CPU_SET(cpu, &some);
        sched_setaffinity(0, sizeof some, &some);
    }
    ~OnCpus() { sched_setaffinity(0, sizeof m_saved, &m_saved); }
    OnCpus(const OnCpus&) = delete;
    OnCpus& operator=(const OnCpus&) = delete;

private:
    cpu_set_t m_saved{};
};

} // namespace bench
