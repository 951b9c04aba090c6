// SPDX-License-Identifier: GPL-3.0-or-later
// The playback device's tests run inside the toolkit's application scope on the offscreen
// platform, with the silent output unless a test chooses the sound server.
#include "platform/vcl/Forms.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/TestWidgetSet.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::chooseOffscreenPlatform();
    setenv("STILLPICK_AUDIO_OUTPUT", "null", 1);
    ::testing::InitGoogleTest(&argc, argv);
    vcl::ApplicationScope scope(testsupport::testWidgetSet(argc, argv));
    return RUN_ALL_TESTS();
}
