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
    explicit Descriptor(int fd)
        : m_fd(fd) {}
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
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC; // a device that takes nothing more is full
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

[[noreturn]] void cannotCreate(const std::string& fileName, std::error_code reason) {
    throw EFCreateError("Cannot create file " + fileName, reason);
}
[[noreturn]] void writeFailed(std::error_code reason) {
    throw EWriteError("Stream write error", reason);
}

// A sink into `fd` that keeps the reason of its first failure.
FileSink sinkInto(int fd, std::error_code& failure) {
    return [fd, &failure](std::span<const std::uint8_t> bytes) {
        if (writeAll(fd, bytes))
            return true;
        failure = lastError();
        return false;
    };
}

// Closes `file` after a produce that succeeded; the reason of the failure otherwise.
bool finish(bool produced, Descriptor& file, std::error_code& failure) {
    if (!produced)
        return false;
    if (file.close())
        return true;
    failure = lastError();
    return false;
}

// A new file of a name no one else uses, in `dir`, with the mode new files get.
Descriptor createTemporary(const std::filesystem::path& dir, const std::string& stem,
                           std::string& path) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = (dir / ("." + stem + "." + std::to_string(random() % 1000000) + ".tmp")).string();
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
            cannotCreate(fileName, lastError());
        std::error_code failure;
        if (!finish(produce(sinkInto(file.get(), failure)), file, failure))
            writeFailed(failure);
        return;
    }

    std::error_code error;
    const fs::path target = exists ? fs::canonical(fileName, error) : fs::path(fileName);
    if (error || target.filename().empty())
        cannotCreate(fileName, error ? error : std::make_error_code(std::errc::is_a_directory));
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary;
    Descriptor file = createTemporary(dir, target.filename().string(), temporary);
    if (file.get() < 0)
        cannotCreate(fileName, lastError());
    if (exists)
        ::fchmod(file.get(), existing.st_mode & 07777);
    std::error_code failure;
    if (!finish(produce(sinkInto(file.get(), failure)), file, failure)) {
        ::unlink(temporary.c_str());
        writeFailed(failure);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::error_code reason = lastError();
        ::unlink(temporary.c_str());
        cannotCreate(fileName, reason);
    }
}

} // namespace vcl
