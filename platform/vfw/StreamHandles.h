// SPDX-License-Identifier: GPL-3.0-or-later
// Stream objects behind the handles of the AVIFile surface, for the parts of the library that sit
// beside it (the frame reader) and work on the object rather than through the C-style calls.
// Thread-safe, like the registry behind it.
#pragma once

#include "platform/vfw/IAVIStream.h"

#include <memory>

namespace vfw {

// The stream behind `stream`, or null when it is not a live stream handle. The object stays alive
// as long as the returned pointer does, even after the handle is released.
std::shared_ptr<IAVIStream> streamFromHandle(PAVISTREAM stream);

} // namespace vfw
