// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit tests run inside one application scope, on Qt's offscreen platform.
#include "platform/vcl/Forms.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/TestWidgetSet.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::chooseOffscreenPlatform();
    ::testing::InitGoogleTest(&argc, argv);
    vcl::ApplicationScope scope(testsupport::testWidgetSet(argc, argv));
    vcl::Application->SetTitle("Toolkit Test");
    return RUN_ALL_TESTS();
}
