// SPDX-License-Identifier: GPL-3.0-or-later
// A form for each test, shown on the offscreen platform when the test needs real events.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/qt/QtWindow.h"
#include "tests/support/ShowChanges.h"
#include "tests/support/TestWidgetSet.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

// Builds a form with a 400 by 300 client area before each test and frees it after. SetUp() does
// not show it; showForm() does, then waits for Qt to expose the window and pumps the pending
// changes. The helpers below record palette messages and make rectangles readable in failed
// expectations.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new vcl::TForm(vcl::Application);
        form->SetClientWidth(400);
        form->SetClientHeight(300);
    }
    void TearDown() override { vcl::FreeAndNil(form); }

    void showForm() {
        form->Show();
        // A failed ASSERT_TRUE returns only from showForm(): the pump is skipped, but the calling
        // test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::qt::widgetOf(*form)));
        pump();
    }
    static void pump() { testsupport::showChanges(); }

    vcl::TForm* form = nullptr;
};

// Records the palette-change messages a control gets.
template <class Base>
class PaletteListener : public Base {
public:
    using Base::Base;
    std::vector<WPARAM> changed;

protected:
    // Records first and then passes the message on, so the base class still handles it.
    void Dispatch(vcl::TMessage& message) override {
        if (message.Msg == WM_PALETTECHANGED)
            changed.push_back(message.WParam);
        Base::Dispatch(message);
    }
};

inline vcl::TRect boundsOf(const vcl::TControl& c) {
    return c.BoundsRect();
}

inline std::ostream& operator<<(std::ostream& out, const vcl::TRect& r) {
    return out << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
}
