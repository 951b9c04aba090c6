// SPDX-License-Identifier: GPL-3.0-or-later
// H.265 chunks that carry the stream's parameter sets and SEI again after their slices, as a
// damaged or oddly written file may, in either framing of the units: built for the frame tests
// and as a seed of the fuzzers.
#pragma once

#include "tests/platform/vfw/frames/ChunkStream.h"

#include <memory>
#include <ostream>

namespace vfw::test {

enum class HevcFraming { startCodes, lengthPrefixed };

void PrintTo(HevcFraming framing, std::ostream* os);

// A copy of the H.265 stream `stream` (units framed by start codes) whose every chunk is followed
// by the stream's headers again; length-prefixed units take theirs from an hvcC record after the
// format's BITMAPINFOHEADER. Null when the first chunk carries no headers before its slices.
std::shared_ptr<ChunkStream> withHeadersAfterSlices(IAVIStream& stream, HevcFraming framing);

} // namespace vfw::test
