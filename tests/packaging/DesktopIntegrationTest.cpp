// The installed desktop entry as the desktop's own tools use it: xdg-mime finds Stillpick for AVI
// movies, alone or picked among other programs, and `gio launch` of the entry with a movie starts
// the installed program with that movie open.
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

// PATH with the DESTDIR's programs first, as /usr/bin's are once the package is installed.
std::string installedPath() {
    return (prefix / "bin").string() + ":" + std::getenv("PATH");
}

// A desktop of the test's own: the installed entry in a data folder of the system's, each
// application folder's MIME cache made as the package manager makes it, no configuration, and the
// DESTDIR's programs on PATH (xdg-mime passes over entries whose program it cannot find).
class MimeDefaults : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        install(prefix / desktopEntryPath(), system());
    }

    fs::path folder(const char* name) const { return fs::path(m_root.path().toStdString()) / name; }
    fs::path system() const { return folder("system") / "applications"; }
    fs::path user() const { return folder("user") / "applications"; }

    // Puts the entry at `entry` into the application folder `applications` and updates its cache.
    static void install(const fs::path& entry, const fs::path& applications) {
        fs::create_directories(applications);
        fs::copy_file(entry, applications / entry.filename(), fs::copy_options::overwrite_existing);
        const auto update =
            testsupport::runProcess({STILLPICK_UPDATE_DESKTOP_DATABASE, applications.string()});
        ASSERT_EQ(update.exitCode, 0) << update.errors;
    }

    testsupport::ProcessResult xdgMime(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command{STILLPICK_XDG_MIME};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testsupport::runProcess(command, {{"PATH", installedPath()},
                                                 {"XDG_DATA_DIRS", folder("system").string()},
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
    const fs::path other = folder("other.desktop");
    std::ofstream(other) << "[Desktop Entry]\nType=Application\nName=Other player\n"
                            "Exec=true %f\nMimeType=video/x-msvideo;\n";
    ASSERT_NO_FATAL_FAILURE(install(other, user()));
    ASSERT_EQ(defaultFor("video/x-msvideo"), "other.desktop\n") << "the user's own comes first";

    const auto pick = xdgMime({"default", entryName, "video/x-msvideo"});
    EXPECT_EQ(pick.exitCode, 0) << pick.errors;
    EXPECT_EQ(defaultFor("video/x-msvideo"), entryName + "\n");
}

// The installed program, started by GIO from the installed entry with a movie.
class LaunchedEntry : public e2e::MovieWindow {
protected:
    LaunchedEntry() { m_environment["PATH"] = installedPath(); }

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
