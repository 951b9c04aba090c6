// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/XvfbServer.h"

#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace e2e {

// Starts Xvfb with the write end of a pipe and reads back the display number it reports; the full
// line, newline included, is the sign that the server is ready.
XvfbServer::XvfbServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("cannot create a pipe for Xvfb");

    // -displayfd makes the server choose a free display and write its number once it is ready.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, pipeFds[1]);
    // With the parent's copy closed, a server that dies ends the pipe and read returns 0 instead
    // of leaving poll to time out.
    close(pipeFds[1]);

    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (number.empty() || number.back() != '\n') {
        // The ten seconds apply to each byte, not to the whole line.
        if (poll(&readable, 1, 10000) <= 0)
            break;
        char c = 0;
        if (read(pipeFds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(pipeFds[0]);
    if (number.empty() || number.back() != '\n')
        throw std::runtime_error("Xvfb did not start");
    number.pop_back();
    m_display = ":" + number;
}

} // namespace e2e
