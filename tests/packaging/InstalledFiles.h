// SPDX-License-Identifier: GPL-3.0-or-later
// What the program installs under its prefix: the one list that the installed tree and the Debian
// package are both held to, and the reading of what they hold.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace packaging {

constexpr const char* appId = "org.stillpick.Stillpick";

// The sizes of the icon's pictures in the hicolor theme, besides its drawing.
constexpr std::array<int, 6> iconSizes{16, 32, 48, 64, 128, 256};

struct InstalledFile {
    std::string path; // relative to the prefix
    std::filesystem::perms mode;
    bool operator<(const InstalledFile& other) const { return path < other.path; }
    bool operator==(const InstalledFile&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const InstalledFile& file) {
    return out << file.path << " (mode " << std::oct << static_cast<unsigned>(file.mode) << std::dec
               << ")";
}

inline std::string desktopEntryPath() {
    return std::string("share/applications/") + appId + ".desktop";
}

inline std::string metainfoPath() {
    return std::string("share/metainfo/") + appId + ".metainfo.xml";
}

inline std::string iconPath(int size) {
    const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
    return "share/icons/hicolor/" + dimensions + "/apps/" + appId + ".png";
}

inline std::string iconDrawingPath() {
    return std::string("share/icons/hicolor/scalable/apps/") + appId + ".svg";
}

// What the program installs, under `prefix` (such as "usr/"), sorted by path.
inline std::vector<InstalledFile> installedFiles(const std::string& prefix) {
    using std::filesystem::perms;
    const perms data =
        perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    const perms program = data | perms::owner_exec | perms::group_exec | perms::others_exec;
    std::vector<InstalledFile> files{
        {prefix + "bin/stillpick", program},
        {prefix + desktopEntryPath(), data},
        {prefix + metainfoPath(), data},
        {prefix + iconDrawingPath(), data},
        {prefix + "share/man/man1/stillpick.1.gz", data},
        {prefix + "share/doc/stillpick/copyright", data},
        {prefix + "share/doc/stillpick/changelog.Debian.gz", data},
    };
    for (const int size : iconSizes)
        files.push_back({prefix + iconPath(size), data});
    std::sort(files.begin(), files.end());
    return files;
}

// Everything but the folders under `root`, relative to it, sorted by path.
inline std::vector<InstalledFile> filesIn(const std::filesystem::path& root) {
    std::vector<InstalledFile> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files.push_back({entry.path().lexically_relative(root).string(),
                             entry.symlink_status().permissions()});
    std::sort(files.begin(), files.end());
    return files;
}

// The keys of the [Desktop Entry] group of the desktop file at `path`.
inline std::map<std::string, std::string> desktopEntry(const std::filesystem::path& path) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('['))
            inGroup = line == "[Desktop Entry]";
        else if (const auto equals = line.find('='); inGroup && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

} // namespace packaging
