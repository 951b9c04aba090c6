// SPDX-License-Identifier: GPL-3.0-or-later
// The application object for the whole run, on an offscreen screen 640 pixels wide (the screen
// that printing as seen measures against) and with a printing system of the tests' own: libcups
// reads CUPS_SERVER once, before the printer object first asks it, so the address of the CUPS
// server that CupsPrintTest starts is fixed here, on a free port of the loopback interface.
#include "platform/vcl/Forms.h"
#include "tests/export/CupsServer.h"
#include "tests/support/TestWidgetSet.h"

#include <QTemporaryFile>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryFile screens(QDir::tempPath() + "/stillpick-screens-XXXXXX.json");
    if (!screens.open())
        return 2;
    screens.write(R"({"screens": [{"name": "Screen640", "x": 0, "y": 0, "width": 640,
                      "height": 480, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    const std::string platform = "offscreen:configfile=" + screens.fileName().toStdString();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    setenv("CUPS_SERVER", printtest::reserveCupsAddress().c_str(), 1);

    testing::InitGoogleTest(&argc, argv);
    vcl::ApplicationScope scope(testsupport::testWidgetSet(argc, argv));
    vcl::Application->SetTitle("Stillpick 1");
    return RUN_ALL_TESTS();
}
