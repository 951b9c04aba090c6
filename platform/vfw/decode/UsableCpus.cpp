// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/UsableCpus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sched.h>
#include <string>
#include <thread>

namespace vfw::decode {

namespace {

unsigned affinityCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// The cgroup v2 path of this process ("0::/path" in /proc/self/cgroup).
std::optional<std::string> unifiedCgroup() {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("0::", 0) == 0)
            return line.substr(3);
    return std::nullopt;
}

// CPUs' worth of time that `quota` over `period` grants; none for "max" or unreadable values.
std::optional<double> share(double quota, double period) {
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    return quota / period;
}

// The smallest cpu.max quota on the way from this process's cgroup up to the root.
std::optional<double> v2Quota() {
    auto path = unifiedCgroup();
    if (!path)
        return std::nullopt;
    std::optional<double> least;
    for (;;) {
        std::ifstream in("/sys/fs/cgroup" + *path + "/cpu.max");
        std::string quota;
        double period = 0;
        if (in >> quota >> period && quota != "max") {
            if (const auto s = share(std::stod(quota), period))
                least = std::min(least.value_or(*s), *s);
        }
        if (path->empty() || *path == "/")
            break;
        const auto slash = path->find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path->substr(0, slash);
    }
    return least;
}

std::optional<double> v1Quota() {
    std::ifstream quotaFile("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    std::ifstream periodFile("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    double quota = 0, period = 0;
    if (!(quotaFile >> quota) || !(periodFile >> period))
        return std::nullopt;
    return share(quota, period);
}

} // namespace

unsigned usableCpus() {
    unsigned cpus = affinityCpus();
    std::optional<double> quota;
    try {
        quota = v2Quota();
        if (!quota)
            quota = v1Quota();
    } catch (...) {
        quota.reset(); // a malformed cpu.max limits nothing
    }
    if (quota)
        cpus = std::min(cpus, static_cast<unsigned>(std::max(1.0, std::ceil(*quota))));
    return std::max(1u, cpus);
}

} // namespace vfw::decode
