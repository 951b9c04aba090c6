// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/export/CupsServer.h"

#include "tests/support/Process.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a cupsd of the tests' own and gives it one cups-pdf queue. The address travels in the
// environment variable CUPS_SERVER, which has to be set before a CupsServer is constructed and is
// read again by rejectJobs(). start() writes the configuration into m_dir, spawns cupsd, waits
// until its port accepts a connection and then adds the queue with lpadmin. A failed start leaves
// its reason in m_error, and m_pid is above zero just while there is a child for stop() to end.
extern char** environ;

namespace printtest {

namespace {

const char* const cupsd = "/usr/sbin/cupsd";
const char* const backend = "/usr/lib/cups/backend/cups-pdf";
const char* const ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    // A completed connect shows that cupsd has reached the point of listening; nothing is sent
    // over the connection.
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

int portOf(const std::string& address) {
    const auto colon = address.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
}

} // namespace

std::string reserveCupsAddress() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    // Binding to port 0 lets the kernel pick a free port, and getsockname() puts its choice in
    // place of the 0. The socket is then closed so that cupsd can bind the port itself.
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

std::string CupsServer::outputDir() {
    const passwd* user = getpwuid(getuid());
    return std::string(user ? user->pw_dir : "/") + "/PDF";
}

CupsServer::CupsServer(const std::string& queue) {
    // running() looks at m_error alone, so a failed start must leave some text there.
    if (!start(queue) && m_error.empty())
        m_error = "cupsd did not start";
}

bool CupsServer::start(const std::string& queue) {
    namespace fs = std::filesystem;
    for (const char* needed : {cupsd, backend, ppd})
        if (!fs::exists(needed)) {
            m_error = std::string(needed) + " is not installed";
            return false;
        }
    // cupsd runs a backend that only root may run (cups-pdf) as root only when it is root itself.
    if (geteuid() != 0) {
        m_error = "cups-pdf needs cupsd to run as root";
        return false;
    }
    const char* server = std::getenv("CUPS_SERVER");
    const int port = server ? portOf(server) : 0;
    if (port == 0 || !m_dir.isValid()) {
        m_error = "no address for cupsd";
        return false;
    }
    const std::string dir = m_dir.path().toStdString();
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"})
        fs::create_directories(dir + "/" + sub);
    // QTemporaryDir creates its directory for the owner alone, but cupsd runs filters as another
    // user, who has to get through to the files below it.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir + "/tmp", fs::perms::all | fs::perms::sticky_bit);
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // cupsd reads it.
    std::ofstream(dir + "/cupsd.conf") << "Listen 127.0.0.1:" << port << "\n"
                                       << "LogLevel info\nWebInterface No\nBrowsing No\n"
                                          "DefaultAuthType None\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n<Policy default>\n  <Limit All>\n"
                                          "    Order deny,allow\n  </Limit>\n</Policy>\n";
    // What cupsd writes goes below the private directory, while its programs and data are the
    // installed ones. ServerBin has to agree with `backend`, because cupsd looks for the program
    // of "cups-pdf:/" in ServerBin's backend directory.
    std::ofstream(dir + "/cups-files.conf")
        << "ServerRoot " << dir << "\nRequestRoot " << dir << "/spool\nTempDir " << dir
        << "/tmp\nCacheDir " << dir << "/cache\nStateDir " << dir << "/state\nErrorLog " << dir
        << "/log/error_log\nAccessLog " << dir << "/log/access_log\nPageLog " << dir
        << "/log/page_log\nPrintcap " << dir << "/printcap\nServerBin /usr/lib/cups\n"
        << "DataDir /usr/share/cups\nSystemGroup root\nFileDevice No\n";

    const std::string conf = dir + "/cupsd.conf";
    const std::string files = dir + "/cups-files.conf";
    // With -f cupsd stays in the foreground, so m_pid is the server itself and not a parent that
    // exits after forking.
    std::vector<std::string> args = {cupsd, "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until posix_spawn() has
    // returned.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir + "/log/cupsd.out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added: stdout is already the log file when stderr
    // becomes a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&m_pid, cupsd, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // After a failed posix_spawn() the pid is unspecified; -1 tells stop() that there is no
        // child.
        m_pid = -1;
        m_error = "cupsd could not be run";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!accepts(port)) {
        // WNOHANG gives 0 while cupsd runs. Its pid comes back once it has ended and been reaped,
        // after which m_pid must not be signalled any more.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "cupsd ended at once (see " + dir + "/log)";
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // cupsd is still running here, as it is when lpadmin fails, so m_pid is kept for the
            // destructor to stop it.
            m_error = "cupsd did not listen on port " + std::to_string(port);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The shell takes the first "lpadmin" as $0 and runs the rest as "$@". Its 2>&1 brings
    // lpadmin's complaints into added.output.
    const auto added =
        testsupport::runProcess({"sh", "-c", "exec \"$@\" 2>&1", "lpadmin", "lpadmin", "-h", server,
                                 "-p", queue, "-E", "-v", "cups-pdf:/", "-P", ppd});
    if (added.exitCode != 0) {
        m_error = "lpadmin failed: " + added.output;
        return false;
    }
    return true;
}

bool CupsServer::rejectJobs(const std::string& queue) {
    const char* server = std::getenv("CUPS_SERVER");
    return server &&
           testsupport::runProcess({"cupsreject", "-h", server, "-r", "closed for the test", queue})
                   .exitCode == 0;
}

void CupsServer::stop() {
    // kill() with -1 would signal every process it may reach, so a server that was not started or
    // is already stopped must return here. That also makes a second call harmless.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Waiting reaps the child and holds the caller until cupsd has really ended.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

CupsServer::~CupsServer() {
    // The members are destroyed after this body, so cupsd has ended before m_dir removes the
    // directory it works in.
    stop();
}

} // namespace printtest
