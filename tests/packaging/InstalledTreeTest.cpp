// The tree `cmake --install` makes in a DESTDIR: exactly the program, its desktop entry, its icons
// and its metainfo, each accepted by the desktop's own validator, the icons being the form's
// picture at every size.
#include "tests/packaging/InstalledFiles.h"
#include "tests/support/Process.h"
#include "tests/support/TestNames.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace packaging;

namespace {

const fs::path destdir = STILLPICK_DESTDIR;
const fs::path prefix = destdir / "usr";

// The lines of `output` that report a problem: errors, warnings and remarks, not pedantic hints.
std::vector<std::string> appstreamIssues(const std::string& output) {
    static const std::regex issue(R"(^\s*[EWI]: .*)");
    std::vector<std::string> issues;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, issue))
            issues.push_back(line);
    return issues;
}

TEST(InstalledTree, HoldsExactlyTheProgramItsDesktopEntryIconsAndMetainfo) {
    EXPECT_EQ(filesIn(destdir), installedFiles("usr/"));
}

TEST(InstalledTree, DesktopEntryPassesDesktopFileValidate) {
    const auto result = testsupport::runProcess(
        {STILLPICK_DESKTOP_FILE_VALIDATE, (prefix / desktopEntryPath()).string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "") << "warnings or hints";
}

TEST(InstalledTree, DesktopEntryStartsTheInstalledProgramWithNoFileAndShowsItsIcon) {
    auto keys = desktopEntry(prefix / desktopEntryPath());
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], "stillpick") << "a command line without field codes such as %f";
    EXPECT_EQ(keys["TryExec"], "stillpick");
    EXPECT_TRUE(fs::exists(prefix / "bin" / keys["Exec"]));
    EXPECT_EQ(keys["Icon"], appId);
    for (const char* key : {"Name", "GenericName", "Comment"})
        EXPECT_FALSE(keys[key].empty()) << key;
    EXPECT_TRUE(keys["Categories"].starts_with("AudioVideo;Video;")) << keys["Categories"];
}

TEST(InstalledTree, MetainfoPassesAppstreamValidation) {
    const auto file = testsupport::runProcess(
        {STILLPICK_APPSTREAMCLI, "validate", "--no-net", (prefix / metainfoPath()).string()});
    EXPECT_EQ(file.exitCode, 0) << file.output;
    EXPECT_EQ(appstreamIssues(file.output), std::vector<std::string>{}) << file.output;

    // The tree as a whole: the metainfo with the desktop entry it launches.
    const auto tree = testsupport::runProcess(
        {STILLPICK_APPSTREAMCLI, "validate-tree", "--no-net", prefix.string()});
    EXPECT_EQ(tree.exitCode, 0) << tree.output;
    EXPECT_EQ(appstreamIssues(tree.output), std::vector<std::string>{}) << tree.output;
}

class InstalledIcon : public testing::TestWithParam<int> {};

// Every pixel of the icon shows the part of the picture it covers: the picture's pixel where it
// covers one, a colour between those it covers where it straddles a seam.
TEST_P(InstalledIcon, IsTheFormIconScaledToItsSize) {
    const int size = GetParam();
    const QImage picture = QImage(STILLPICK_ICON_PICTURE).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(32, 32));
    const QImage icon = QImage(QString::fromStdString((prefix / iconPath(size)).string()))
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(size, size));

    const int source = picture.width();
    // The source pixels that output pixel `i` covers, first and last.
    const auto first = [&](int i) {
        return i * source / size;
    };
    const auto last = [&](int i) {
        return ((i + 1) * source - 1) / size;
    };
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int low[4] = {255, 255, 255, 255};
            int high[4] = {0, 0, 0, 0};
            for (int sy = first(y); sy <= last(y); ++sy)
                for (int sx = first(x); sx <= last(x); ++sx) {
                    const QRgb p = picture.pixel(sx, sy);
                    const int channels[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                    for (int c = 0; c < 4; ++c) {
                        low[c] = std::min(low[c], channels[c]);
                        high[c] = std::max(high[c], channels[c]);
                    }
                }
            const QRgb p = icon.pixel(x, y);
            const int channels[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            for (int c = 0; c < 4; ++c)
                if (channels[c] < low[c] || channels[c] > high[c]) {
                    ++wrong;
                    break;
                }
        }
    EXPECT_EQ(wrong, 0) << "pixels of the " << size << " x " << size
                        << " icon that show none of the picture they cover";
}

INSTANTIATE_TEST_SUITE_P(EachSize, InstalledIcon, testing::ValuesIn(iconSizes),
                         testsupport::PrintedName{});

} // namespace
