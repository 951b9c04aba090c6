// SPDX-License-Identifier: GPL-3.0-or-later
// A soft limit of the process's resources (RLIMIT_FSIZE, RLIMIT_AS, ...) for as long as the object
// lives. SIGXFSZ is ignored meanwhile, as the program ignores it, so that a write past a file-size
// limit fails with EFBIG instead of ending the process.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class ResourceLimit {
public:
    ResourceLimit(int resource, rlim_t soft)
        : m_resource(resource) {
        getrlimit(resource, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = soft;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(resource, &limit);
    }
    ~ResourceLimit() {
        setrlimit(m_resource, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    ResourceLimit(const ResourceLimit&) = delete;
    ResourceLimit& operator=(const ResourceLimit&) = delete;

private:
    int m_resource;
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

} // namespace testsupport
