// The application object for the whole run, titled as the program titles it.
#include "platform/vcl/Forms.h"
#include "tests/support/OffscreenPlatform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::chooseOffscreenPlatform();
    testing::InitGoogleTest(&argc, argv);
    vcl::ApplicationScope scope(argc, argv);
    vcl::Application->SetTitle("Stillpick 1");
    return RUN_ALL_TESTS();
}
