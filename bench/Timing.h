// SPDX-License-Identifier: GPL-3.0-or-later
// Wall-clock timing and the summaries the benchmarks report.
#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Minor page faults of the whole process so far (every thread's): memory the kernel had to map,
// most of it freshly zeroed, which a decoder writing into new buffers pays for on every page.
inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Our side's memory: the process's resident high-water mark, what getrusage reports as
// ru_maxrss, reset before each AVIFile part so that every part shows its own. (Once reset,
// ru_maxrss itself still holds the marks of threads that ended, so the kernel's VmHWM is read.)
inline double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024;
    return 0;
}

inline double peakSinceResetMiB() {
    return statusMiB("VmHWM");
}

inline double residentMiB() {
    return statusMiB("VmRSS");
}

inline void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The median of `repeats` timed calls of `run`, in milliseconds, after a first call that is not
// timed: it only warms the caches.
template <typename Run>
double medianMsAfterWarmUp(int repeats, const Run& run) {
    std::vector<double> times;
    for (int i = 0; i <= repeats; ++i) {
        const auto start = Clock::now();
        run();
        if (i > 0)
            times.push_back(secondsSince(start) * 1000);
    }
    return median(times);
}

inline double mean(const std::vector<double>& values) {
    return values.empty() ? 0
                          : std::accumulate(values.begin(), values.end(), 0.0) /
                                static_cast<double>(values.size());
}

inline double maximum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace bench
