// The decoders' thread count follows the CPUs the process may run on, not the machine's.
#include "platform/vfw/decode/UsableCpus.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

namespace vfw::test {
namespace {

// Runs `check` on a thread of its own whose affinity mask holds the first `count` CPUs of this
// one's, as taskset would start a process.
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

TEST(UsableCpus, FollowTheAffinityMask) {
    onCpus(1, [] { EXPECT_EQ(decode::usableCpus(), 1u); });
    onCpus(2, [] { EXPECT_LE(decode::usableCpus(), 2u); });
    EXPECT_GE(decode::usableCpus(), 1u);
    EXPECT_LE(decode::usableCpus(), std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace
} // namespace vfw::test
