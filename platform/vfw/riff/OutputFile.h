// SPDX-License-Identifier: GPL-3.0-or-later
// A file being written: appends at its end and patches what was written before (sizes that are
// known only at the end). Nothing is buffered, so a failed write is seen by the call that made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vfw::riff {

class OutputFile {
public:
    // Creates the file at `path`, or empties it when it exists; null when that fails.
    static std::unique_ptr<OutputFile> create(const std::string& path);

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // False when not every byte could be written; the file's size then says what was.
    bool append(const void* data, std::size_t size);
    bool appendZeros(std::size_t count);
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Drops everything past `size`, e.g. a chunk that could be written only in part.
    bool truncate(std::uint64_t size);
    // Removes a regular file that could not be completed, so that nothing cut short stays under
    // its name; a device or pipe is left alone.
    void discard();

    std::uint64_t size() const { return m_size; }

private:
    OutputFile(int fd, std::string path)
        : m_fd(fd)
        , m_path(std::move(path)) {}

    int m_fd;
    std::string m_path;
    std::uint64_t m_size = 0;
};

} // namespace vfw::riff
