// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, read before the toolkit starts: an optional movie to open once the
// window shows, --help and --version, and Qt's own options, which go on to Qt untouched.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // The movie named on the command line, made absolute against the working directory.
    std::optional<std::string> fileName;
    // The program's name and Qt's options with their values, in their order: what Qt is given.
    std::vector<std::string> toolkitArguments;
    // Why the command line was refused, in one line.
    std::string refusal;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// What --help and --version print.
std::string usageText();
std::string versionText();
