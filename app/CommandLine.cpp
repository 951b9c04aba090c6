// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace {

// Qt's generic options, taken with one dash or two as Qt does: those followed by a value, and
// those that stand alone. The session manager restarts a program with -session, for instance.
constexpr std::array<std::string_view, 12> qtOptionsWithValue{
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array<std::string_view, 2> qtFlags{"reverse", "widgetcount"};
// Qt's options that carry their value after '='.
constexpr std::array<std::string_view, 3> qtJoinedOptions{
    "style=", "stylesheet=", "qmljsdebugger="};

// The array's length is deduced, so the twelve-name and the two-name tables share this search. The
// match is exact and case-sensitive: "platform=xcb" does not match "platform".
template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Each prefix ends in '=', so "style=fusion" matches here while a bare "style" is left to the
// exact tables.
bool startsWithOneOf(std::string_view name, const std::array<std::string_view, 3>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

// The result starts afresh, so a file name or Qt options gathered before the fault are not handed
// back.
CommandLine refuse(std::string why) {
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.refusal = std::move(why);
    return refused;
}

// A name as the open dialog gives it: absolute, symbolic links and all kept as typed.
std::string absoluteName(const std::string& name) {
    std::error_code error;
    // The overload with an error code reports a failure there instead of throwing
    // filesystem_error; the name then stays as typed.
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    return error ? name : absolute.string();
}

} // namespace

// One pass from left to right, where the first help, version or fault decides: "--help a b" gives
// Help, but "a b --help" is refused at "b".
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine command;
    command.toolkitArguments.emplace_back(argc > 0 ? argv[0] : "stillpick");
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The size test guards front() against an empty argument and makes a lone "-" a file name.
        // After "--" everything is a file name, so "-- -clip.avi" opens "-clip.avi".
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        if (!isOption) {
            if (command.fileName)
                return refuse("one movie at a time: '" + std::string(argument) + "' follows '" +
                              *command.fileName + "'");
            command.fileName = absoluteName(std::string(argument));
            continue;
        }
        // Must precede the stripping of dashes, which would leave an empty name to be refused as
        // unknown.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            command.action = CommandLine::Action::Help;
            return command;
        }
        if (argument == "--version") {
            command.action = CommandLine::Action::Version;
            return command;
        }
        // "-style" and "--style" both give "style"; the argument itself goes to Qt with its dashes
        // as typed.
        const std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        if (isOneOf(name, qtOptionsWithValue)) {
            if (i + 1 == argc)
                return refuse("option '" + std::string(argument) + "' needs a value");
            command.toolkitArguments.emplace_back(argument);
            // Stepping i past the value keeps it from being read as a file name: in "-style fusion
            // clip.avi" the next pass sees "clip.avi". The value is taken even when it begins with
            // a dash.
            command.toolkitArguments.emplace_back(argv[++i]);
        } else if (isOneOf(name, qtFlags) || startsWithOneOf(name, qtJoinedOptions)) {
            command.toolkitArguments.emplace_back(argument);
        } else {
            return refuse("unknown option '" + std::string(argument) + "'");
        }
    }
    return command;
}

std::string usageText() {
    // Fixed text, not built from the tables above, so a change to the options parsed needs a
    // matching change here.
    return "Usage: stillpick [OPTION]... [FILE]\n"
           "Look at an AVI movie frame by frame and take exact stills and sound out of it.\n"
           "\n"
           "FILE is opened once the window shows, as if chosen with File, Open AVI.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Qt's own options, such as -platform NAME and -display DISPLAY, go on to Qt.\n";
}

std::string versionText() {
    // The version and year macros must expand to string literals, since they are joined to their
    // neighbours at compile time.
    return "Stillpick " STILLPICK_VERSION "\n"
           "Copyright (C) " STILLPICK_COPYRIGHT_YEAR " Stillpick developers\n"
           "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
