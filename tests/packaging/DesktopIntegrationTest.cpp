// SPDX-License-Identifier: GPL-3.0-or-later
// The installed desktop entry as the desktop's own tools use it: after `cmake --install`, xdg-mime
// finds Stillpick for AVI movies, alone or picked among other programs, and `gio launch` of the
// entry with a movie starts the installed program with that movie open.
#include "tests/e2e/MovieWindow.h"
#include "tests/packaging/InstalledFiles.h"
#include "tests/support/Process.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace packaging;

namespace {

const fs::path prefix = fs::path(STILLPICK_DESTDIR) / "usr";
const std::string entryName = std::string(appId) + ".desktop";

// PATH with the programs of the installed tree `bin` first.
std::string pathWith(const fs::path& bin) {
    return bin.string() + ":" + std::getenv("PATH");
}

// A desktop of the test's own: the build installed by `cmake --install` into a prefix of its own,
// whose data folder is the only one of the system's, no configuration, and the prefix's programs
// on PATH (xdg-mime passes over entries whose program it cannot find).
class MimeDefaults : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        const auto installed =
            testsupport::runProcess({STILLPICK_CMAKE, "--install", STILLPICK_BUILD_DIR, "--prefix",
                                     folder("system").string()},
                                    {{"DESTDIR", std::nullopt}});
        ASSERT_EQ(installed.exitCode, 0) << installed.errors;
    }

    fs::path folder(const char* name) const { return fs::path(m_root.path().toStdString()) / name; }

    testsupport::ProcessResult xdgMime(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command{STILLPICK_XDG_MIME};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testsupport::runProcess(command,
                                       {{"PATH", pathWith(folder("system") / "bin")},
                                        {"XDG_DATA_DIRS", (folder("system") / "share").string()},
                                        {"XDG_DATA_HOME", folder("user").string()},
                                        {"XDG_CONFIG_HOME", folder("config").string()},
                                        {"XDG_CONFIG_DIRS", folder("config").string()},
                                        {"XDG_CURRENT_DESKTOP", std::nullopt},
                                        {"DESKTOP_SESSION", std::nullopt},
                                        {"KDE_FULL_SESSION", std::nullopt},
                                        {"GNOME_DESKTOP_SESSION_ID", std::nullopt}});
    }

    std::string defaultFor(const std::string& type) const {
        const auto query = xdgMime({"query", "default", type});
        EXPECT_EQ(query.exitCode, 0) << query.errors;
        return query.output;
    }

    QTemporaryDir m_root;
};

TEST_F(MimeDefaults, StillpickOpensAviMoviesWhenNoOtherProgramDoes) {
    for (const char* type : {"video/x-msvideo", "video/avi", "video/msvideo"})
        EXPECT_EQ(defaultFor(type), entryName + "\n") << type;
}

TEST_F(MimeDefaults, StillpickCanBePickedAmongOthers) {
    // The user's own, in the data folder searched first, with its cache.
    const fs::path applications = folder("user") / "applications";
    fs::create_directories(applications);
    std::ofstream(applications / "other.desktop")
        << "[Desktop Entry]\nType=Application\nName=Other player\n"
           "Exec=true %f\nMimeType=video/x-msvideo;\n";
    const auto update =
        testsupport::runProcess({STILLPICK_UPDATE_DESKTOP_DATABASE, applications.string()});
    ASSERT_EQ(update.exitCode, 0) << update.errors;
    ASSERT_EQ(defaultFor("video/x-msvideo"), "other.desktop\n");

    const auto pick = xdgMime({"default", entryName, "video/x-msvideo"});
    EXPECT_EQ(pick.exitCode, 0) << pick.errors;
    EXPECT_EQ(defaultFor("video/x-msvideo"), entryName + "\n");
}

// The installed program, started by GIO from the installed entry with a movie.
class LaunchedEntry : public e2e::MovieWindow {
protected:
    LaunchedEntry() { m_environment["PATH"] = pathWith(prefix / "bin"); }

    std::vector<std::string> programCommand() const override {
        return {STILLPICK_GIO, "launch", (prefix / desktopEntryPath()).string(), m_movie};
    }
};

TEST_F(LaunchedEntry, OpensTheMovieItWasGiven) {
    expectFrameShown(waitForFrame(0), 0, "gio_launch_frame_0.png");
    m_x.requestClose(m_window);
    EXPECT_TRUE(m_x.waitForNoWindow("Stillpick 1", 10s)) << "the program did not end";
}

} // namespace
