// SPDX-License-Identifier: GPL-3.0-or-later
// One decoded frame as the playback device hands it from its decoding thread to whoever shows it:
// the frame reader's shared, immutable picture, in the layout the device opened its reader for
// (32-bit top-down opaque rows where the source allows, the layout a window's surface takes as it
// is). Any thread may read it and let it go.
#pragma once

#include "platform/vfw/FramePicture.h"

#include <memory>

namespace mci {

using SharedPicture = std::shared_ptr<const vfw::FramePicture>;

} // namespace mci
