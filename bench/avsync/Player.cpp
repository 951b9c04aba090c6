// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/avsync/Player.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace avsync {

// Adds the user and system clock ticks the kernel keeps for a process and divides by the ticks per
// second: 250 and 50 ticks at 100 per second give 3.0.
double processCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name may itself hold spaces or parentheses, so its last ')' ends it.
    const auto name = text.rfind(')');
    if (name == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(name + 2));
    std::string field;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i < 14; ++i)
        fields >> field;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace avsync
