// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the end-to-end tests: the real program started on a private X server with folders
// of its own, its main window found and focused, and the means to look at it and drive it as a
// user would.
#pragma once

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/XClient.h"
#include "tests/e2e/XvfbServer.h"

#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class ProgramWindow : public testing::Test {
protected:
    static constexpr int clientWidth = 419;
    static constexpr int clientHeight = 300;

    void SetUp() override;

    // The command that starts the program: the program itself with m_arguments, unless a fixture
    // starts it through a launcher.
    virtual std::vector<std::string> programCommand() const;

    // The main window as the screen shows it, menu bar included.
    QImage screenshot();

    // The height of the menu bar above the 300-pixel client area of `shot`.
    static int menuBarHeight(const QImage& shot) { return shot.height() - clientHeight; }

    // Screenshots until one satisfies `shows`; that one, or the last taken when none does within
    // `timeout`.
    QImage waitForScreen(const std::function<bool(const QImage&)>& shows,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Waits until `window` looks the same in two screenshots 100 ms apart, at most `timeout`.
    void waitUntilStill(XWindow window,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // A point of the client area (below the menu bar) in root coordinates.
    QPoint onScreen(const QPoint& clientPoint);

    // Clicks the left button at a point of the client area.
    void clickOn(const QPoint& clientPoint);

    // Opens the menu whose accelerator is `letter` with Alt and chooses its `index`th item
    // (separators not counted).
    void chooseMenuItem(const char* letter, int index);

    // Chooses the `index`th item of the menu `letter`, and in the file dialog titled `title` that
    // it opens types `path` over the file name and presses Return; true once the dialog has closed.
    // The dialog's picture with the path typed is saved under `dialogScreenshot` when one is given.
    // Qt's dialog completes a typed name from folder listings made by a thread of its own, and on
    // a busy machine the name box now and then ends up holding only part of the path, so that
    // Return does not close the dialog: a user would try again, and so does this, after cancelling
    // the dialog, up to three times. The main window has the focus again at the end.
    bool chooseFileThroughMenu(const char* letter, int index, const std::string& title,
                               const std::string& path, const char* dialogScreenshot = nullptr);

    // Saves `image` under `name` into the test's build folder, to be looked at.
    static void save(const QImage& image, const std::string& name);

    // The program's arguments, set by a fixture before SetUp starts it.
    std::vector<std::string> m_arguments;
    XvfbServer m_server;
    XClient m_x{m_server.display()};
    // Variables the program is started with besides the fixture's own; set before SetUp.
    std::map<std::string, std::string> m_environment;
    // The program's configuration and runtime folders: what Qt's file dialog remembers between
    // runs stays within the test.
    QTemporaryDir m_home;
    std::optional<ChildProcess> m_program;
    XWindow m_window = 0;
};

} // namespace e2e
