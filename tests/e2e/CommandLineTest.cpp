// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's command line: --help and --version answer without a display, a command line
// it cannot use is refused with exit code 2, a missing or unreachable display ends it with exit
// code 1 in one line instead of Qt's abort, and a movie named on it opens once the window shows.
#include "tests/e2e/MovieWindow.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/support/Process.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace e2e;

namespace {

// No display of either kind: what --help and --version must do without.
const testsupport::EnvironmentChanges noDisplay{{"DISPLAY", std::nullopt},
                                                {"WAYLAND_DISPLAY", std::nullopt}};

testsupport::ProcessResult run(std::vector<std::string> arguments,
                               const testsupport::EnvironmentChanges& environment = noDisplay) {
    arguments.insert(arguments.begin(), programUnderTest());
    return testsupport::runProcess(arguments, environment);
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(CommandLine, HelpAndVersionPrintAndExitWithoutADisplay) {
    for (const char* help : {"--help", "-h"}) {
        const auto result = run({help});
        EXPECT_EQ(result.exitCode, 0) << help;
        EXPECT_EQ(firstLine(result.output), "Usage: stillpick [OPTION]... [FILE]") << help;
        EXPECT_NE(result.output.find("--version"), std::string::npos) << result.output;
        EXPECT_EQ(result.errors, "") << help;
    }
    // The first option decides, whatever follows.
    const auto version = run({"--version", "--frobnicate", "movie.avi"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(firstLine(version.output), "Stillpick 1.0");
    EXPECT_NE(version.output.find("GPL-3.0-or-later"), std::string::npos) << version.output;
    EXPECT_EQ(version.errors, "");
}

TEST(CommandLine, ACommandLineItCannotUseIsRefusedWithExitCodeTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string here = std::filesystem::current_path().string();
    const Case cases[] = {
        {{"--frobnicate"}, "stillpick: unknown option '--frobnicate'"},
        {{"-x", "movie.avi"}, "stillpick: unknown option '-x'"},
        {{"movie.avi", "other.avi"},
         "stillpick: one movie at a time: 'other.avi' follows '" + here + "/movie.avi'"},
        {{"-platform"}, "stillpick: option '-platform' needs a value"},
    };
    for (const Case& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_EQ(result.errors, c.message + "\nTry 'stillpick --help' for more information.\n");
        EXPECT_EQ(result.output, "");
    }
}

// A display number no X server serves here.
std::string unusedDisplay() {
    int n = 4000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        ++n;
    return ":" + std::to_string(n);
}

TEST(CommandLine, WithoutADisplayItSaysSoInOneLineAndExitsWithOne) {
    const std::string unreachable = unusedDisplay();
    struct Case {
        testsupport::EnvironmentChanges environment;
        std::string message;
    };
    const Case cases[] = {
        {noDisplay, "stillpick: no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{{"DISPLAY", unreachable}, {"WAYLAND_DISPLAY", std::nullopt}},
         "stillpick: cannot open the graphical display " + unreachable},
    };
    for (const Case& c : cases)
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{}, std::vector<std::string>{"movie.avi"}}) {
            testsupport::EnvironmentChanges environment = c.environment;
            environment["QT_QPA_PLATFORM"] = std::nullopt;
            const auto result = run(arguments, environment);
            EXPECT_EQ(result.exitCode, 1) << c.message;
            EXPECT_EQ(result.errors, c.message + "\n");
            EXPECT_EQ(result.output, "");
        }
}

class MovieNamedOnTheCommandLine : public MovieWindow {
protected:
    MovieNamedOnTheCommandLine() { m_arguments = {m_movie}; }
};

TEST_F(MovieNamedOnTheCommandLine, ShowsItsFirstFrameOnceTheWindowShows) {
    expectFrameShown(waitForFrame(0), 0, "command_line_frame_0.png");
    // The movie is loaded as through the dialog: the controls step it.
    clickOn(endButton);
    expectFrameShown(waitForFrame(lastFrame), lastFrame);
}

} // namespace
