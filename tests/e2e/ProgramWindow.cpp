// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/ProgramWindow.h"

#include "tests/e2e/ProgramUnderTest.h"

#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace e2e {

void ProgramWindow::SetUp() {
    ASSERT_TRUE(m_home.isValid()) << "no temporary folder";
    const std::string home = m_home.path().toStdString();
    std::map<std::string, std::string> environment{{"DISPLAY", m_server.display()},
                                                   {"QT_QPA_PLATFORM", "xcb"},
                                                   {"XDG_CONFIG_HOME", home + "/config"},
                                                   {"XDG_RUNTIME_DIR", home}};
    // insert keeps the keys already there, so m_environment can add variables but not replace the
    // four above.
    environment.insert(m_environment.begin(), m_environment.end());
    m_program.emplace(programCommand(), environment);
    // The window is recognised by its title alone. When it does not appear, the fatal failure in
    // SetUp keeps GoogleTest from running the test body.
    const auto window = m_x.waitForWindow("Stillpick 1", 20s);
    ASSERT_TRUE(window) << "no window titled \"Stillpick 1\" appeared";
    m_window = *window;
    m_x.focus(m_window);
}

std::vector<std::string> ProgramWindow::programCommand() const {
    std::vector<std::string> command{programUnderTest()};
    command.insert(command.end(), m_arguments.begin(), m_arguments.end());
    return command;
}

QImage ProgramWindow::screenshot() {
    // The geometry is asked for anew each time, so a window that has moved or changed size is
    // still grabbed whole.
    return m_x.grab(m_x.geometry(m_window));
}

QImage ProgramWindow::waitForScreen(const std::function<bool(const QImage&)>& shows,
                                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QImage shot;
    // The condition comes last, so at least one shot is taken even with a timeout of zero.
    do {
        shot = screenshot();
        // A shot lower than the client area never reaches `shows`, which may therefore cut at the
        // menu bar's height. `shows` sees each other shot once, in order, so it can also collect
        // them.
        if (menuBarHeight(shot) >= 0 && shows(shot))
            break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return shot;
}

void ProgramWindow::waitUntilStill(XWindow window, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QImage before = m_x.grab(m_x.geometry(window));
    do {
        std::this_thread::sleep_for(100ms);
        QImage after = m_x.grab(m_x.geometry(window));
        // Each shot is compared with the one before it, not with the first. Running out of time is
        // not reported: the caller simply goes on.
        if (after == before)
            return;
        before = std::move(after);
    } while (std::chrono::steady_clock::now() < deadline);
}

QPoint ProgramWindow::onScreen(const QPoint& clientPoint) {
    const QRect window = m_x.geometry(m_window);
    // What the window has above its lowest 300 rows is the menu bar. With the window at (10, 20)
    // and 322 high, client point (75, 268) becomes (10 + 75, 20 + 22 + 268) = (85, 310).
    return window.topLeft() + QPoint(0, window.height() - clientHeight) + clientPoint;
}

void ProgramWindow::clickOn(const QPoint& clientPoint) {
    m_x.movePointer(onScreen(clientPoint));
    m_x.click();
}

void ProgramWindow::chooseMenuItem(const char* letter, int index) {
    m_x.type({"Alt_L", letter});
    std::this_thread::sleep_for(150ms);
    // Counts on the opened menu having its first item selected: index 0 presses Return at once,
    // index 2 goes down twice first.
    for (int i = 0; i < index; ++i)
        m_x.type({"Down"});
    m_x.type({"Return"});
    // Until the menu has closed, the next Alt press would go to it.
    std::this_thread::sleep_for(300ms);
}

bool ProgramWindow::chooseFileThroughMenu(const char* letter, int index, const std::string& title,
                                          const std::string& path, const char* dialogScreenshot) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1)
            std::cerr << "\"" << title << "\": the name is typed again, attempt " << attempt
                      << "\n";
        chooseMenuItem(letter, index);
        const auto dialog = m_x.waitForWindow(title, 10s);
        if (dialog) {
            // Typing before the dialog has listed its folder races with the listing.
            waitUntilStill(*dialog);
            m_x.focus(*dialog);
            m_x.type({"Control_L", "a"});
            m_x.typeText(path);
            if (dialogScreenshot) {
                // Gives the dialog time to show the typed name.
                std::this_thread::sleep_for(200ms);
                save(m_x.grab(m_x.geometry(*dialog)), dialogScreenshot);
            }
            m_x.type({"Return"});
            // The dialog closing is the only sign of success here; whether the program could use
            // the file is for the caller to check.
            if (m_x.waitForNoWindow(title, 3s)) {
                m_x.focus(m_window);
                return true;
            }
        }
        // Escape closes a message box of the dialog first, then the dialog.
        for (int i = 0; i < 3; ++i) {
            // Looked up again in each round, because the Escape before may have closed the dialog;
            // then the loop ends early.
            const auto open = m_x.findWindow(title);
            if (!open)
                break;
            m_x.focus(*open);
            m_x.type({"Escape"});
            m_x.waitForNoWindow(title, 1s);
        }
        // The next attempt's Alt key has to reach the main window to open its menu.
        m_x.focus(m_window);
    }
    return false;
}

void ProgramWindow::save(const QImage& image, const std::string& name) {
    // Qt picks the file format from the suffix of `name`, so it needs one, such as .png.
    image.save(QString::fromUtf8(pictureFolder()) + u'/' + QString::fromStdString(name));
}

} // namespace e2e
