/*
 * Writes a file through a caller's producer so that the target name switches to the new contents
 * in a single rename. replaceFile first looks at what the name refers to: anything that exists but
 * is not a regular file is opened and written in place, otherwise a temporary sibling is filled,
 * closed and renamed over the target. The producer's bytes reach the descriptor through writeAll,
 * and a failed write or rename removes the temporary before the exception is thrown.
 */
#include "platform/vcl/FileReplace.h"

#include "platform/vcl/Classes.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    // Takes over the descriptor; a negative one from a failed open is kept as a marker and not
    // closed.
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    // A copy would close the same number twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now; false when the last write failed only at closing (full disk on NFS, ...).
    bool close() {
        const int fd = m_fd;
        // Cleared first so that the destructor cannot close the number again after it has been
        // reused for another file.
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // The system may accept only part: with 10 bytes left and 4 written, the next round sends
        // the last 6.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

[[noreturn]] void cannotCreate(const std::string& fileName) {
    throw EFCreateError("Cannot create file " + fileName);
}
[[noreturn]] void writeFailed() {
    throw EWriteError("Stream write error");
}

// A new file of a name no one else uses, in `dir`, with the mode new files get.
Descriptor createTemporary(const std::filesystem::path& dir, const std::string& stem,
                           std::string& path) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = (dir / ("." + stem + "." + std::to_string(random() % 1000000) + ".tmp")).string();
        // O_EXCL refuses a name that already exists, which is the one error worth another random
        // number; other errors return the negative descriptor at once.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return Descriptor(fd);
    }
    return Descriptor(-1);
}

} // namespace

void replaceFile(const std::string& fileName,
                 const std::function<bool(const FileSink& sink)>& produce) {
    namespace fs = std::filesystem;
    struct stat existing {};
    const bool exists = ::stat(fileName.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe cannot be replaced; write into it.
        Descriptor file(::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (file.get() < 0)
            cannotCreate(fileName);
        if (!produce(
                [&](std::span<const std::uint8_t> bytes) { return writeAll(file.get(), bytes); }) ||
            !file.close())
            writeFailed();
        return;
    }

    std::error_code error;
    // Resolving links first makes the rename replace the file behind a link, not the link itself.
    const fs::path target = exists ? fs::canonical(fileName, error) : fs::path(fileName);
    if (error || target.filename().empty())
        cannotCreate(fileName);
    // The temporary goes into the target's directory because rename cannot cross file systems.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary;
    Descriptor file = createTemporary(dir, target.filename().string(), temporary);
    if (file.get() < 0)
        cannotCreate(fileName);
    // The temporary is a new file with default permissions, so the old ones are copied: a 0600
    // file stays 0600.
    if (exists)
        ::fchmod(file.get(), existing.st_mode & 07777);
    if (!produce(
            [&](std::span<const std::uint8_t> bytes) { return writeAll(file.get(), bytes); }) ||
        !file.close()) {
        ::unlink(temporary.c_str());
        writeFailed();
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        cannotCreate(fileName);
    }
}

} // namespace vcl
