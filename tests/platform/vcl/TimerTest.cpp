// SPDX-License-Identifier: GPL-3.0-or-later
// The timer: ticks every Interval while enabled, none while disabled or at interval 0, a
// restart on re-enabling, and an exception from its handler shown in the error box.
#include "ToolkitFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/support/TestWidgetSet.h"

#include <QElapsedTimer>

using namespace vcl;

namespace {

using TimerTest = ToolkitTest;

// Runs the event loop for `ms` milliseconds.
void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST_F(TimerTest, TicksOnlyWhileEnabledWithAnInterval) {
    auto* timer = new TTimer(form);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1000u);
    int ticks = 0;
    timer->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        ++ticks;
    };
    struct Case {
        bool enabled;
        unsigned interval;
        bool ticking;
    };
    for (const Case& c : {Case{false, 10, false}, Case{true, 10, true}, Case{true, 0, false},
                          Case{true, 5000, false}}) {
        timer->SetEnabled(c.enabled);
        timer->SetInterval(c.interval);
        ticks = 0;
        runFor(150);
        if (c.ticking) {
            EXPECT_GE(ticks, 3) << c.interval;
            EXPECT_LE(ticks, 15) << c.interval;
        } else {
            EXPECT_EQ(ticks, 0) << c.enabled << " " << c.interval;
        }
    }
}

TEST_F(TimerTest, AnExceptionFromTheHandlerIsShownAndTheTimerGoesOn) {
    testsupport::RecordingResponder responder;
    auto* timer = new TTimer(form);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        if (++ticks == 1)
            throw Exception("The device is not open");
    };
    timer->SetInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    timer->SetEnabled(false);
    EXPECT_GE(ticks, 3);
    ASSERT_EQ(responder.boxes.size(), 1u);
    EXPECT_EQ(responder.boxes[0].text, "The device is not open.");
}

} // namespace
