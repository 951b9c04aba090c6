// SPDX-License-Identifier: GPL-3.0-or-later
// The frame number in the main form's readout " FRAME:n TIME: m:s", for the form's tests and the
// step buttons benchmark.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace testsupport {

// -1 when the readout shows no frame.
inline int readoutFrame(const std::string& readout) {
    constexpr std::string_view prefix = " FRAME:";
    if (!readout.starts_with(prefix))
        return -1;
    return std::atoi(readout.c_str() + prefix.size());
}

} // namespace testsupport
