// Writing a whole file so that it is either written completely or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vcl {

// Creates `fileName` or replaces it with what `produce` writes. A regular file (or a new one) is
// written to a temporary file beside it, which then takes its place, so a failed write leaves the
// old file as it was and no cut-short file behind; a symbolic link keeps pointing where it did. A
// device or pipe is written directly. Throws EFCreateError "Cannot create file <name>" when the
// file cannot be created and EWriteError "Stream write error" when writing fails, each with the
// system's reason.
//
// `produce` writes the contents through the sink it is given, in pieces of any size, and returns
// false when a sink call failed; the sink returns false when the bytes could not be written.
using FileSink = std::function<bool(std::span<const std::uint8_t> bytes)>;
void replaceFile(const std::string& fileName,
                 const std::function<bool(const FileSink& sink)>& produce);

} // namespace vcl
