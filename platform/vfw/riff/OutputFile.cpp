// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/riff/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vfw::riff {

// Writes a file through positioned writes, with m_size tracking the furthest byte written and
// serving as the place where appends go. Patching earlier bytes goes through the same write loop
// and leaves that end where it is.
std::unique_ptr<OutputFile> OutputFile::create(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<OutputFile>(new OutputFile(fd, path));
}

OutputFile::~OutputFile() {
    ::close(m_fd);
}

bool OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
        // Updated after each partial write, so a later failure still leaves the true end:
        // rewriting bytes 4 to 8 of a 100-byte file keeps 100.
        m_size = std::max(m_size, offset);
    }
    return true;
}

bool OutputFile::append(const void* data, std::size_t size) {
    return writeAt(m_size, data, size);
}

bool OutputFile::truncate(std::uint64_t size) {
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        return false;
    m_size = size;
    return true;
}

void OutputFile::discard() {
    struct stat status {};
    // The type is taken from the open descriptor, but removal goes by name; the descriptor itself
    // stays open until destruction.
    if (::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode))
        ::unlink(m_path.c_str());
}

bool OutputFile::appendZeros(std::size_t count) {
    const std::vector<char> zeros(count, 0);
    return append(zeros.data(), zeros.size());
}

} // namespace vfw::riff
