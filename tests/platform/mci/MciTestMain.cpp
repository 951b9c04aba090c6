// The playback device's tests run with a Qt application object on the offscreen platform, and
// with the silent output unless a test chooses the sound server.
#include "tests/support/OffscreenPlatform.h"

#include <QGuiApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::chooseOffscreenPlatform();
    setenv("STILLPICK_AUDIO_OUTPUT", "null", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
