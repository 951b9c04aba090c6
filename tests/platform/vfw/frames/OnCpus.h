// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a check as a process started by taskset on fewer CPUs would: on a thread of its own whose
// affinity mask holds the first CPUs of this one's. Decoders opened on that thread take their
// thread count from it.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

namespace vfw::test {

// Runs `check` on a thread pinned to the first `count` CPUs this one may use; skips the test when
// there are fewer.
template <class Check>
void onCpus(int count, Check check) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    if (taken < count)
        GTEST_SKIP() << "this process may use fewer than " << count << " CPUs";
    std::thread([&] {
        ASSERT_EQ(sched_setaffinity(0, sizeof chosen, &chosen), 0);
        check();
    }).join();
}

} // namespace vfw::test
