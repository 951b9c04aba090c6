// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole file so that it is either written completely or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <system_error>

namespace vcl {

// A file that creates `fileName` or replaces it once it is whole. A regular file (or a new one) is
// written as a temporary file beside it, named after it and ending in its extension, which takes
// its place at commit(); until then, and when commit() is never reached, the old file stays as it
// was and the temporary is removed when the object goes. A symbolic link keeps pointing where it
// did. A device or pipe cannot be replaced and is written directly.
//
// The contents go through write(), or into path() by whatever else writes files by name. Throws
// EFCreateError "Cannot create file <name>" when the file cannot be created; the errors of this
// file carry the system's reason. Used from one thread.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& fileName);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Where the contents go: the temporary file, or the device or pipe itself.
    const std::string& path() const { return m_path; }

    // Appends `bytes`; false when they could not all be written.
    bool write(std::span<const std::uint8_t> bytes);
    // Why the last write that failed did, as the system said it.
    std::error_code writeError() const { return m_writeError; }

    // Puts what was written in the file's place. Throws EWriteError "Stream write error" when the
    // contents could not be written whole (also when closing reports it, or when the temporary is
    // gone), and EFCreateError when it cannot take the file's place; the old file is then as it
    // was.
    void commit();

private:
    std::string m_fileName;
    std::string m_target; // the file the temporary replaces; empty when written directly
    std::string m_path;
    int m_fd = -1;
    bool m_committed = false;
    std::error_code m_writeError;
};

// Creates `fileName` or replaces it with what `produce` writes, through a ReplacementFile. Throws
// EFCreateError "Cannot create file <name>" when the file cannot be created and EWriteError
// "Stream write error" when writing fails.
//
// `produce` writes the contents through the sink it is given, in pieces of any size, and returns
// false when a sink call failed; the sink returns false when the bytes could not be written.
using FileSink = std::function<bool(std::span<const std::uint8_t> bytes)>;
void replaceFile(const std::string& fileName,
                 const std::function<bool(const FileSink& sink)>& produce);

} // namespace vcl
