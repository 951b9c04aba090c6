// SPDX-License-Identifier: GPL-3.0-or-later
// The tree `cmake --install` makes in a DESTDIR: exactly the program, its desktop entry, its icon,
// its metainfo, its manual page and its documents, each accepted by the desktop's own validator;
// the entry and the metainfo both tell the AVI types the program opens, and every picture of the
// icon is its drawing drawn at that size.
#include "tests/packaging/InstalledFiles.h"
#include "tests/support/Process.h"
#include "tests/support/TestNames.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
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

TEST(InstalledTree, HoldsExactlyTheProgramAndWhatInstallsWithIt) {
    EXPECT_EQ(filesIn(destdir), installedFiles("usr/"));
}

TEST(InstalledTree, DesktopEntryPassesDesktopFileValidate) {
    const auto result = testsupport::runProcess(
        {STILLPICK_DESKTOP_FILE_VALIDATE, (prefix / desktopEntryPath()).string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "") << "warnings or hints";
}

// The AVI types, by their freedesktop.org name and its aliases.
const std::vector<std::string> aviTypes{"video/x-msvideo", "video/avi", "video/msvideo"};

// The items of a desktop entry's list value ("a;b;").
std::vector<std::string> listItems(const std::string& value) {
    std::vector<std::string> items;
    std::istringstream in(value);
    for (std::string item; std::getline(in, item, ';');)
        items.push_back(item);
    return items;
}

TEST(InstalledTree, DesktopEntryOpensAviMoviesWithTheInstalledProgramAndShowsItsIcon) {
    auto keys = desktopEntry(prefix / desktopEntryPath());
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], "stillpick %f") << "the file a file manager opens, one at a time";
    EXPECT_EQ(listItems(keys["MimeType"]), aviTypes);
    EXPECT_EQ(keys["TryExec"], "stillpick");
    EXPECT_TRUE(fs::exists(prefix / "bin" / keys["TryExec"]));
    EXPECT_EQ(keys["Icon"], appId);
    for (const char* key : {"Name", "GenericName", "Comment"})
        EXPECT_FALSE(keys[key].empty()) << key;
    EXPECT_TRUE(keys["Categories"].starts_with("AudioVideo;Video;")) << keys["Categories"];
}

// The texts of the elements named `element` in the XML file at `path`, in their order.
std::vector<std::string> elementTexts(const fs::path& path, const char* element) {
    QFile file(QString::fromStdString(path.string()));
    std::vector<std::string> texts;
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String(element))
            texts.push_back(xml.readElementText().toStdString());
    return texts;
}

TEST(InstalledTree, MetainfoTellsTheLicenceAndTheTypesTheProgramOpens) {
    const fs::path metainfo = prefix / metainfoPath();
    EXPECT_EQ(elementTexts(metainfo, "project_license"),
              std::vector<std::string>{"GPL-3.0-or-later"});
    EXPECT_EQ(elementTexts(metainfo, "mediatype"), aviTypes);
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

TEST(InstalledTree, ManualPageIsFoundByTheProgramsName) {
    const auto page = testsupport::runProcess(
        {STILLPICK_MAN, "--warnings", "-P", "cat", "stillpick"},
        {{"MANPATH", (prefix / "share/man").string()}, {"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(page.exitCode, 0) << page.errors;
    EXPECT_EQ(page.errors, "") << "groff's warnings";
    EXPECT_NE(page.output.find("stillpick - look at AVI movies frame by frame"), std::string::npos)
        << page.output;
    EXPECT_NE(page.output.find("--version"), std::string::npos) << page.output;
}

class InstalledIcon : public testing::TestWithParam<int> {};

// Each picture is the drawing drawn at its size, as another renderer (Qt's) draws it too: not a
// smaller picture blown up, nor a drawing other than the one installed. The drawing keeps its
// straight edges on whole pixels at each of these sizes, so only the rounded corners of its outline
// are partly transparent.
TEST_P(InstalledIcon, IsTheDrawingDrawnAtItsSize) {
    const int size = GetParam();
    QSvgRenderer drawing(QString::fromStdString((prefix / iconDrawingPath()).string()));
    ASSERT_TRUE(drawing.isValid());
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    drawing.render(&painter);
    painter.end();
    const QImage icon = QImage(QString::fromStdString((prefix / iconPath(size)).string()))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(icon.size(), QSize(size, size));

    int differing = 0;
    int partlyTransparent = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb p = icon.pixel(x, y);
            const QRgb q = drawn.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (difference > 24)
                ++differing;
            if (qAlpha(p) != 0 && qAlpha(p) != 255)
                ++partlyTransparent;
        }
    EXPECT_LE(differing, size * size / 1000) << "pixels unlike Qt's drawing at " << size;
    EXPECT_LT(partlyTransparent, size) << "blurred edges at " << size;
}

INSTANTIATE_TEST_SUITE_P(EachSize, InstalledIcon, testing::ValuesIn(iconSizes),
                         testsupport::PrintedName{});

} // namespace
