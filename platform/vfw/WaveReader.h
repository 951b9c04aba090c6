// SPDX-License-Identifier: GPL-3.0-or-later
// The WAVE file handler's reader: a RIFF WAVE file presented as a file with one 'auds' stream.
#pragma once

#include "platform/vfw/ReadFile.h"
#include "platform/vfw/riff/ByteSource.h"

#include <memory>

namespace vfw {

// AVIERR_OK with `file` set, or AVIERR_BADFORMAT when `source` is not a WAVE file with a format.
// A 'data' chunk that claims more than the file holds keeps what is there.
HRESULT openWave(std::shared_ptr<const riff::ByteSource> source,
                 std::shared_ptr<const FileData>& file);

} // namespace vfw
