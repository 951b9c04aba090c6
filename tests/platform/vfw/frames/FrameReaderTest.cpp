#include "platform/vfw/FrameReader.h"

#include "tests/platform/vfw/frames/ChunkStream.h"

#include <gtest/gtest.h>

namespace vfw::test {
namespace {} // namespace
} // namespace vfw::test
