// SPDX-License-Identifier: GPL-3.0-or-later
// The frame reader clears the upper halves of the AVX registers its caller left in use before the
// SSE-encoded decoders run; seen through XINUSE, the processor's own record of the state in use.
#include "platform/vfw/decode/VectorState.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

namespace {

// XGETBV with ECX = 1 reports which state components are in use.
bool processorReportsStateInUse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) &&
           (a & (1u << 2)) != 0;
}

bool upperHalvesInUse() {
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
}

// What a caller's AVX code leaves behind when it ends without VZEROUPPER. Written as assembly in
// a function the compiler builds without AVX, so that it adds no VZEROUPPER of its own.
void leaveUpperHalvesInUse() {
    asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
}

TEST(VectorState, UpperHalvesLeftInUseAreCleared) {
    if (!processorReportsStateInUse())
        GTEST_SKIP() << "the processor does not report the AVX state in use";
    leaveUpperHalvesInUse();
    ASSERT_TRUE(upperHalvesInUse());
    vfw::decode::clearUpperVectorState();
    EXPECT_FALSE(upperHalvesInUse());
}

} // namespace

#endif
