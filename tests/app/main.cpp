// SPDX-License-Identifier: GPL-3.0-or-later
// The application object for the whole run, titled as the program titles it, and the silent
// playback clock.
#include "platform/vcl/Forms.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/TestWidgetSet.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::chooseOffscreenPlatform();
    // The playback device keeps time with a steady clock, whatever sound server the machine has;
    // the sound tests choose their own.
    setenv("STILLPICK_AUDIO_OUTPUT", "null", 0);
    testing::InitGoogleTest(&argc, argv);
    vcl::ApplicationScope scope(testsupport::testWidgetSet(argc, argv));
    vcl::Application->SetTitle("Stillpick 1");
    return RUN_ALL_TESTS();
}
