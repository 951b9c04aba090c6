// The platform tests run with a Qt application object, as the program does.
#include "tests/support/OffscreenPlatform.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::chooseOffscreenPlatform();
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
