// SPDX-License-Identifier: GPL-3.0-or-later
// The platform tests run on a desktop of their own, without a toolkit.
#include "tests/platform/win/QueueDesktop.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const wintest::QueueDesktop desktop;
    return RUN_ALL_TESTS();
}
