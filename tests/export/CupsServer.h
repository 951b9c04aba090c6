// SPDX-License-Identifier: GPL-3.0-or-later
// A CUPS server of the tests' own: cupsd with a private configuration directory, listening on the
// loopback interface, with one PDF queue on the cups-pdf backend.
#pragma once

#include <QTemporaryDir>
#include <string>
#include <sys/types.h>

namespace printtest {

// "127.0.0.1:<port>" with a port that nothing listens on now, for CUPS_SERVER.
std::string reserveCupsAddress();

class CupsServer {
public:
    // Starts cupsd on the address in CUPS_SERVER and adds the queue `queue`; error() says why
    // when it could not.
    explicit CupsServer(const std::string& queue);
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;
    // Stops cupsd.
    ~CupsServer();

    bool running() const { return m_error.empty(); }
    // Has `queue` refuse every job from now on, as `cupsreject` does; false when that failed.
    bool rejectJobs(const std::string& queue);
    // Stops cupsd now.
    void stop();
    const std::string& error() const { return m_error; }
    // Where cups-pdf puts the jobs of the user running the tests.
    static std::string outputDir();

private:
    bool start(const std::string& queue);

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    std::string m_error;
};

} // namespace printtest
