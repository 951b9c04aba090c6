// SPDX-License-Identifier: GPL-3.0-or-later
// The names of a comma-separated command-line list, as the benchmarks' --only takes them.
#pragma once

#include <set>
#include <sstream>
#include <string>

namespace bench {

inline std::set<std::string> nameList(const std::string& text) {
    std::set<std::string> names;
    std::istringstream list(text);
    for (std::string name; std::getline(list, name, ',');)
        names.insert(name);
    return names;
}

} // namespace bench
