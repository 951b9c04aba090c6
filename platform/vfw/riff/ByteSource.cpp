// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/riff/ByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vfw::riff {
namespace {

// Provides two interchangeable byte sources, one reading an open descriptor and one copying from a
// vector it owns. Both check the requested range against a fixed size before touching data, so a
// read either delivers the full length or reports false. The file factory accepts only regular
// files and hands the descriptor to the source, which closes it when destroyed.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::uint64_t size)
        : m_fd(fd)
        , m_size(size) {}
    ~FileSource() override { ::close(m_fd); }

    std::uint64_t size() const override { return m_size; }

    bool readAt(std::uint64_t offset, void* data, std::size_t length) const override {
        if (!contains(offset, length))
            return false;
        auto* out = static_cast<char*>(data);
        while (length > 0) {
            // pread takes its offset as an argument and leaves the descriptor's position alone, so
            // threads sharing this source don't disturb each other.
            const ssize_t n = ::pread(m_fd, out, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file has become shorter than the size recorded at opening; stopping
            // here also keeps the loop from spinning.
            if (n <= 0)
                return false;
            out += n;
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes)) {}

    std::uint64_t size() const override { return m_bytes.size(); }

    bool readAt(std::uint64_t offset, void* data, std::size_t length) const override {
        if (!contains(offset, length))
            return false;
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (length > 0)
            std::memcpy(data, m_bytes.data() + offset, length);
        return true;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

std::shared_ptr<const ByteSource> openFileSource(const std::string& path, FileIdentity* identity) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Querying the descriptor rather than the path describes the very file that was opened, even
    // if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    if (identity) {
        constexpr std::int64_t billion = 1'000'000'000;
        *identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     std::int64_t{st.st_mtim.tv_sec} * billion + st.st_mtim.tv_nsec,
                     std::int64_t{st.st_ctim.tv_sec} * billion + st.st_ctim.tv_nsec};
    }
    return std::make_shared<FileSource>(fd, static_cast<std::uint64_t>(st.st_size));
}

std::shared_ptr<const ByteSource> memorySource(std::vector<std::uint8_t> bytes) {
    return std::make_shared<MemorySource>(std::move(bytes));
}

} // namespace vfw::riff
