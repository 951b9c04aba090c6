// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as a screen reader sees it through AT-SPI, on an accessibility bus of the
// test's own: every control with its role and name, Play and a stepping button pressed through
// AT-SPI, the readout announced once it stands still (not at every change while a movie plays),
// and the focus followed from control to control.
#include "tests/e2e/AccessibilityBus.h"
#include "tests/e2e/MovieWindow.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using namespace e2e;

namespace {

// The probe's answer, one line per object or event, tab-separated.
std::vector<std::vector<std::string>> rowsOf(const std::string& answer) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(answer);
    std::string text;
    while (std::getline(in, text)) {
        std::vector<std::string> fields;
        std::istringstream row(text);
        std::string field;
        while (std::getline(row, field, '\t'))
            fields.push_back(field);
        fields.resize(4);
        rows.push_back(std::move(fields));
    }
    return rows;
}

// An object of the tree: depth, role, name, states.
struct Object {
    std::string role;
    std::string name;
    std::string states;
};

std::vector<Object> treeOf(const std::string& answer) {
    std::vector<Object> tree;
    for (auto& row : rowsOf(answer))
        tree.push_back({row[1], row[2], row[3]});
    return tree;
}

class Accessibility : public MovieWindow {
protected:
    Accessibility() { m_environment = m_bus.programEnvironment(); }

    void SetUp() override {
        ASSERT_TRUE(m_busFolder.isValid());
        MovieWindow::SetUp();
        ASSERT_NO_FATAL_FAILURE(openThroughTheDialog());
    }

    // The names of the `kind` events ("name" or "focus") of `role` that a watch heard, in order,
    // after its action if it did one; with no role, of every role, each after its role.
    static std::vector<std::string> heard(const std::string& answer, const std::string& kind,
                                          const std::string& role = {}) {
        std::vector<std::vector<std::string>> events = rowsOf(answer);
        const auto action = std::find_if(events.begin(), events.end(),
                                         [](const auto& event) { return event[0] == "action"; });
        if (action != events.end())
            events.erase(events.begin(), action);
        std::vector<std::string> names;
        for (const auto& event : events)
            if (event[0] == kind && role.empty())
                names.push_back(event[2] + " " + event[3]);
            else if (event[0] == kind && event[2] == role)
                names.push_back(event[3]);
        return names;
    }

    QTemporaryDir m_busFolder;
    AccessibilityBus m_bus{m_busFolder.path().toStdString(), m_server.display()};
};

TEST_F(Accessibility, EveryControlIsSeenWithItsRoleAndName) {
    const auto answer = m_bus.probe({"tree"});
    ASSERT_TRUE(answer);
    const std::vector<Object> tree = treeOf(*answer);
    auto has = [&](const std::string& role, const std::string& name) {
        return std::any_of(tree.begin(), tree.end(),
                           [&](const Object& o) { return o.role == role && o.name == name; });
    };
    const std::pair<const char*, const char*> expected[] = {
        {"frame", "Stillpick 1"},        {"label", "Play From:"},
        {"label", "Play To:"},           {"label", "Goto Frame:"},
        {"spin button", "Play From:"},   {"spin button", "Play To:"},
        {"spin button", "Goto Frame:"},  {"push button", "Loop"},
        {"push button", "Play"},         {"push button", "Stop"},
        {"push button", "First frame"},  {"push button", "Step back"},
        {"push button", "Step forward"}, {"push button", "Last frame"},
        {"label", "FRAME:0 TIME: 0:0"},  {"menu bar", ""},
    };
    for (const auto& [role, name] : expected)
        EXPECT_TRUE(has(role, name)) << role << " \"" << name << "\" is missing:\n" << *answer;
    EXPECT_EQ(
        std::count_if(tree.begin(), tree.end(), [](const Object& o) { return o.role == "panel"; }),
        3);
    EXPECT_FALSE(has("filler", "")) << "a control without its role:\n" << *answer;
    // With a movie open the movie controls are enabled and take the focus.
    for (const Object& o : tree)
        if (o.role == "push button" || o.role == "spin button") {
            EXPECT_NE(o.states.find("enabled"), std::string::npos) << o.name;
            EXPECT_NE(o.states.find("focusable"), std::string::npos) << o.name;
        }
}

TEST_F(Accessibility, PlayPressedThroughAtSpiPlaysAndTheReadoutIsAnnouncedWhenItStops) {
    // One second of movie; the readout changes 15 times while it plays.
    AccessibilityBus::Watch watch(m_bus, {"4.5", "push button", "Play", "Press"});
    const auto answer = watch.answer();
    ASSERT_TRUE(answer);
    expectFrameShown(waitForFrame(lastFrame), lastFrame);
    const std::vector<std::string> readouts = heard(*answer, "name", "label");
    ASSERT_FALSE(readouts.empty()) << *answer;
    EXPECT_EQ(readouts.back(), "FRAME:14 TIME: 0:0");
    // A stall of the program can let one playing readout stand still long enough.
    EXPECT_LE(std::count_if(readouts.begin(), readouts.end(),
                            [](const std::string& r) { return r.find("FRAME=") == 0; }),
              1)
        << *answer;
    EXPECT_EQ(std::count(readouts.begin(), readouts.end(), readouts.back()), 1) << *answer;
}

TEST_F(Accessibility, StepForwardPressedThroughAtSpiStepsOneFrame) {
    AccessibilityBus::Watch watch(m_bus, {"3", "push button", "Step forward", "Press"});
    const auto answer = watch.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(heard(*answer, "name", "label"), std::vector<std::string>{"FRAME:1 TIME: 0:0"})
        << *answer;
    EXPECT_EQ(heard(*answer, "focus", "push button"), std::vector<std::string>{"Step forward"})
        << *answer;
    expectFrameShown(waitForFrame(1), 1);
}

TEST_F(Accessibility, FocusMovesAreReported) {
    // From "Goto Frame:", the last of the tab order, round to Loop and Play, and back.
    clickOn(frameEditText);
    waitUntilStill(m_window);
    AccessibilityBus::Watch watch(m_bus, {"2.5"});
    for (const char* key : {"Tab", "Tab"})
        m_x.type({key});
    m_x.type({"Shift_L", "Tab"});
    m_x.type({"Shift_L", "Tab"});
    const auto answer = watch.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(heard(*answer, "focus"),
              (std::vector<std::string>{"push button Loop", "push button Play", "push button Loop",
                                        "spin button Goto Frame:"}))
        << *answer;
}

} // namespace
