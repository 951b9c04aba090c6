// SPDX-License-Identifier: GPL-3.0-or-later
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

std::error_code lastError() {
    return {errno, std::generic_category()};
}

[[noreturn]] void cannotCreate(const std::string& fileName, std::error_code reason) {
    throw EFCreateError("Cannot create file " + fileName, reason);
}
[[noreturn]] void writeFailed(std::error_code reason) {
    throw EWriteError("Stream write error", reason);
}

// A new file of a name no one else uses beside `target`, with the mode new files get: hidden,
// named after the target, with its extension last so that whatever tells formats apart by the
// extension sees the target's.
int createTemporary(const std::filesystem::path& target, std::string& path) {
    const std::filesystem::path dir =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string stem = target.stem().string();
    const std::string extension = target.extension().string();
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = (dir / ("." + stem + "." + std::to_string(random() % 1000000) + ".tmp" + extension))
                   .string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

ReplacementFile::ReplacementFile(const std::string& fileName)
    : m_fileName(fileName) {
    namespace fs = std::filesystem;
    struct stat existing {};
    const bool exists = ::stat(fileName.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe cannot be replaced; write into it.
        m_path = fileName;
        m_fd = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0)
            cannotCreate(fileName, lastError());
        return;
    }
    std::error_code error;
    const fs::path target = exists ? fs::canonical(fileName, error) : fs::path(fileName);
    if (error || target.filename().empty())
        cannotCreate(fileName, error ? error : std::make_error_code(std::errc::is_a_directory));
    m_fd = createTemporary(target, m_path);
    if (m_fd < 0)
        cannotCreate(fileName, lastError());
    m_target = target.string();
    if (exists)
        ::fchmod(m_fd, existing.st_mode & 07777);
}

ReplacementFile::~ReplacementFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_target.empty())
        ::unlink(m_path.c_str());
}

bool ReplacementFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC; // a device that takes nothing more is full
        if (written <= 0) {
            m_writeError = lastError();
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

void ReplacementFile::commit() {
    // Closing reports a write that failed only then (a full disk on NFS, ...).
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        writeFailed(lastError());
    if (m_target.empty())
        return;
    if (::rename(m_path.c_str(), m_target.c_str()) != 0) {
        const std::error_code reason = lastError();
        if (errno == ENOENT)
            writeFailed(reason); // whoever wrote into the temporary removed it as incomplete
        cannotCreate(m_fileName, reason);
    }
    m_committed = true;
}

void replaceFile(const std::string& fileName,
                 const std::function<bool(const FileSink& sink)>& produce) {
    ReplacementFile file(fileName);
    if (!produce([&](std::span<const std::uint8_t> bytes) { return file.write(bytes); }))
        writeFailed(file.writeError());
    file.commit();
}

} // namespace vcl
