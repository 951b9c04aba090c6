// SPDX-License-Identifier: GPL-3.0-or-later
// The argument and environment lists posix_spawn takes: pointers to the strings of `strings`,
// which must outlive them, and a closing null. Header-only, so that the fixtures that start
// servers and the benchmarks use it without linking the test support library.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<char*> spawnArguments(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const auto& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace testsupport
