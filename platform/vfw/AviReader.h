// SPDX-License-Identifier: GPL-3.0-or-later
// The AVI file handler's reader: parses a RIFF AVI file (AVI 1.0 and OpenDML) into FileData.
#pragma once

#include "platform/vfw/ReadFile.h"
#include "platform/vfw/riff/ByteSource.h"

#include <memory>

namespace vfw {

// AVIERR_OK with `file` set, or AVIERR_BADFORMAT when `source` is not an AVI file whose headers
// can be read. Damage past the headers is skipped: a cut or broken index is replaced by a scan.
HRESULT openAvi(std::shared_ptr<const riff::ByteSource> source,
                std::shared_ptr<const FileData>& file);

} // namespace vfw
