// SPDX-License-Identifier: GPL-3.0-or-later
// The application object for the whole test run: components need it to exist.
#include "controls/Abbtn.h"
#include "controls/Aspedit.h"
#include "controls/Mrpanel.h"
#include "platform/vcl/Forms.h"
#include "tests/support/OffscreenPlatform.h"
#include "tests/support/TestWidgetSet.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::chooseOffscreenPlatform();
    testing::InitGoogleTest(&argc, argv);
    vcl::ApplicationScope scope(testsupport::testWidgetSet(argc, argv));
    vcl::RegisterClass(TMRPanel::classInfo());
    vcl::RegisterClass(TABitbtn::classInfo());
    vcl::RegisterClass(TASpinEdit::classInfo());
    return RUN_ALL_TESTS();
}
