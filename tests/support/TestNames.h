// SPDX-License-Identifier: GPL-3.0-or-later
// Names of parameterised GoogleTest cases made from how their parameter prints (PrintTo or
// operator<<), so that the cases read the same in test lists, in CTest and in failure reports.
#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

// `text` as a test name: letters and digits kept, a minus before a digit spelt out, every other
// run of characters one '_', none at either end.
inline std::string testName(const std::string& text) {
    std::string name;
    bool gap = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool minus = c == '-' && i + 1 < text.size() &&
                           std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (!std::isalnum(c) && !minus) {
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += '_';
        gap = false;
        if (minus)
            name += "minus";
        else
            name += static_cast<char>(c);
    }
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: the parameter as it prints.
struct PrintedName {
    template <class T>
    std::string operator()(const testing::TestParamInfo<T>& info) const {
        return testName(testing::PrintToString(info.param));
    }
};

} // namespace testsupport
