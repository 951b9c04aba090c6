// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the file handler: a name ending in ".wav" (in any case) is a WAVE file, every other
// name an AVI file.
#pragma once

#include "platform/vfw/IAVIFile.h"
#include "platform/vfw/ReadFile.h"
#include "platform/vfw/riff/ByteSource.h"

#include <memory>
#include <string>

namespace vfw {

bool isWaveName(const std::string& path);

// Opens `path` for reading: AVIERR_FILEOPEN when it cannot be opened, AVIERR_BADFORMAT when its
// handler cannot read it. While an open of the same file (the same inode, unchanged since)
// lives, a new open shares what that one parsed, index and all, with streams of its own. Any
// thread.
HRESULT openForReading(const std::string& path, std::shared_ptr<IAVIFile>& file);

// Reads `source` with the WAVE or the AVI handler.
HRESULT openSource(std::shared_ptr<const riff::ByteSource> source, bool wave,
                   std::shared_ptr<const FileData>& file);

// Creates `path`, or empties it when it exists, for writing: AVIERR_FILEOPEN when that fails.
HRESULT createForWriting(const std::string& path, std::shared_ptr<IAVIFile>& file);

} // namespace vfw
