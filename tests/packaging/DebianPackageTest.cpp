// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package CPack makes: the installed tree and nothing else, a dependency on the package
// of every shared library the program needs, nothing that lintian holds an error, and an install
// and a removal by dpkg that leave nothing behind. dpkg works in a private root with a copy of this
// system's package database, so the dependencies are checked against the packages really installed
// here while the system itself stays untouched.
#include "tests/packaging/InstalledFiles.h"
#include "tests/support/Process.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace packaging;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The one .deb file CPack made.
fs::path debFile() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(STILLPICK_PACKAGE_DIR))
        if (entry.path().extension() == ".deb")
            found.push_back(entry.path());
    return found.size() == 1 ? found.front() : fs::path();
}

// The package names of a Depends field, alternatives included, without their versions.
std::set<std::string> dependedPackages(const std::string& depends) {
    static const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9+.-]+))");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(depends.begin(), depends.end(), name);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// The packages on this system that hold a file named `soname`.
std::set<std::string> packagesHolding(const std::string& soname) {
    std::set<std::string> owners;
    const auto search = testsupport::runProcess({STILLPICK_DPKG_QUERY, "-S", "*/" + soname});
    for (const std::string& line : lines(search.output)) {
        const auto end = line.find(": /");
        if (line.starts_with("diversion ") || end == std::string::npos)
            continue;
        std::istringstream packages(line.substr(0, end));
        for (std::string package; std::getline(packages >> std::ws, package, ',');)
            owners.insert(package.substr(0, package.find(':')));
    }
    return owners;
}

class DebianPackage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temporary.isValid());
        m_deb = debFile();
        ASSERT_FALSE(m_deb.empty()) << "not one .deb in " << STILLPICK_PACKAGE_DIR;
    }

    // The package's files, unpacked by dpkg-deb into a folder of the test's.
    fs::path unpacked() const {
        const fs::path contents = temporary("contents");
        EXPECT_EQ(
            testsupport::runProcess({STILLPICK_DPKG_DEB, "-x", m_deb.string(), contents.string()})
                .exitCode,
            0);
        return contents;
    }

    fs::path temporary(const char* name) const {
        return fs::path(m_temporary.path().toStdString()) / name;
    }

    QTemporaryDir m_temporary;
    fs::path m_deb;
};

TEST_F(DebianPackage, HoldsExactlyTheInstalledFilesUnderUsr) {
    EXPECT_EQ(filesIn(unpacked()), installedFiles("usr/"));
}

TEST_F(DebianPackage, DependsOnThePackageOfEverySharedLibraryTheProgramNeeds) {
    const auto depends =
        testsupport::runProcess({STILLPICK_DPKG_DEB, "-f", m_deb.string(), "Depends"});
    ASSERT_EQ(depends.exitCode, 0);
    const std::set<std::string> depended = dependedPackages(depends.output);
    std::cout << "Depends: " << depends.output;

    const auto headers = testsupport::runProcess(
        {STILLPICK_OBJDUMP, "-p", (unpacked() / "usr/bin/stillpick").string()});
    ASSERT_EQ(headers.exitCode, 0);
    static const std::regex needed(R"(^\s*NEEDED\s+(\S+)\s*$)");
    int libraries = 0;
    for (const std::string& line : lines(headers.output)) {
        std::smatch match;
        if (!std::regex_match(line, match, needed))
            continue;
        ++libraries;
        const std::set<std::string> owners = packagesHolding(match[1]);
        EXPECT_FALSE(owners.empty()) << "no package on this system holds " << match[1];
        EXPECT_TRUE(std::any_of(owners.begin(), owners.end(),
                                [&](const std::string& owner) { return depended.contains(owner); }))
            << "the package depends on none of the packages holding " << match[1];
    }
    EXPECT_GT(libraries, 0) << "the program needs no shared library";
}

TEST_F(DebianPackage, LintianFindsNoError) {
    const auto lint =
        testsupport::runProcess({STILLPICK_LINTIAN, "--allow-root", "--fail-on", "error",
                                 "--tag-display-limit", "0", m_deb.string()});
    std::cout << lint.output;
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

TEST_F(DebianPackage, InstallsAndRemovesCleanlyAgainstThisSystemsPackages) {
    const fs::path root = temporary("root");
    const fs::path admin = temporary("admin");
    for (const char* folder : {"info", "updates", "triggers"})
        fs::create_directories(admin / folder);
    fs::create_directories(root);
    for (const char* file : {"status", "arch"})
        if (fs::exists(fs::path("/var/lib/dpkg") / file))
            fs::copy_file(fs::path("/var/lib/dpkg") / file, admin / file);
    // The installed packages' file lists stay out of the copy: empty ones, which dpkg reads when it
    // looks for files shared with other packages.
    const auto installed = testsupport::runProcess(
        {STILLPICK_DPKG_QUERY, "--admindir=" + admin.string(), "-W", "-f=${binary:Package}\n"});
    ASSERT_EQ(installed.exitCode, 0);
    for (const std::string& package : lines(installed.output))
        std::ofstream(admin / "info" / (package + ".list"));

    const auto dpkg = [&](std::vector<std::string> arguments) {
        std::vector<std::string> command{
            STILLPICK_DPKG, "--root=" + root.string(), "--admindir=" + admin.string(),
            "--log=" + temporary("dpkg.log").string(), "--force-not-root"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testsupport::runProcess(command);
    };
    const auto status = [&] {
        return testsupport::runProcess({STILLPICK_DPKG_QUERY, "--admindir=" + admin.string(), "-W",
                                        "-f=${Status}", "stillpick"})
            .output;
    };

    // dpkg refuses a package whose dependencies are not installed.
    const auto install = dpkg({"--install", m_deb.string()});
    EXPECT_EQ(install.exitCode, 0) << install.output;
    EXPECT_EQ(status(), "install ok installed");
    EXPECT_EQ(filesIn(root), installedFiles("usr/"));

    const auto remove = dpkg({"--remove", "stillpick"});
    EXPECT_EQ(remove.exitCode, 0) << remove.output;
    EXPECT_NE(status(), "install ok installed");
    EXPECT_TRUE(fs::is_empty(root)) << "left behind: " << testing::PrintToString(filesIn(root));
}

} // namespace
