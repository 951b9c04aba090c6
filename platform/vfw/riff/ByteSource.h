// SPDX-License-Identifier: GPL-3.0-or-later
// Random-access bytes that the readers parse: an open file or a block in memory.
//
// A source is immutable once made and may be read from several threads at once (streams of one
// file share it); it is kept alive by every stream that reads from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vfw::riff {

class ByteSource {
public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    virtual ~ByteSource() = default;

    // Size at the time the source was opened; nothing past it is ever read.
    virtual std::uint64_t size() const = 0;

    // Reads exactly `length` bytes at `offset`; false when they are not all there or the read
    // fails.
    virtual bool readAt(std::uint64_t offset, void* data, std::size_t length) const = 0;

    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size() && length <= size() - offset;
    }
};

// What tells a file from any other, and one version of it from the next: its device and inode,
// its size and the times its data and its inode last changed.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds
    auto operator<=>(const FileIdentity&) const = default;
};

// The regular file at `path`, or null when it cannot be opened for reading; `identity`, when
// given, is set to the file's as it was opened.
std::shared_ptr<const ByteSource> openFileSource(const std::string& path,
                                                 FileIdentity* identity = nullptr);

std::shared_ptr<const ByteSource> memorySource(std::vector<std::uint8_t> bytes);

} // namespace vfw::riff
