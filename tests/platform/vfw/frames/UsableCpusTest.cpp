// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders' thread count follows the CPUs the process may run on, not the machine's.
#include "platform/vfw/decode/UsableCpus.h"

#include "tests/platform/vfw/frames/OnCpus.h"

#include <gtest/gtest.h>
#include <thread>

namespace vfw::test {
namespace {

TEST(UsableCpus, FollowTheAffinityMask) {
    onCpus(1, [] { EXPECT_EQ(decode::usableCpus(), 1u); });
    onCpus(2, [] { EXPECT_LE(decode::usableCpus(), 2u); });
    EXPECT_GE(decode::usableCpus(), 1u);
    EXPECT_LE(decode::usableCpus(), std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace
} // namespace vfw::test
