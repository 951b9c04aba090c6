// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder that the last frame reader of a stream to close left behind, for the next reader of
// the stream in the same layout and with as many threads. Opening a decoder starts its threads,
// and its first pictures fault in fresh memory for its frame threads' tables: a
// reader opened for one picture (a jump, a saved frame) takes a sixth less time with a decoder
// that did that before. Holds one decoder, flushed, with no spare picture memory: the pictures
// of the closing reader's cache, which come back to its pool after it, are released. Shared by
// every open of a file and any thread.
#pragma once

#include "platform/vfw/FramePicture.h"
#include "platform/vfw/decode/Decoder.h"

#include <memory>
#include <mutex>

namespace vfw {

class DecoderShelf {
public:
    // The decoder left for pictures in `layout` by a decoder of `threads` threads; null when none.
    std::unique_ptr<decode::Decoder> take(const PictureLayout& layout, int threads);
    // Leaves `decoder`, whose reader is closing, flushed; the one left before goes. Never throws:
    // a decoder that cannot be flushed goes too.
    void leave(std::unique_ptr<decode::Decoder> decoder, const PictureLayout& layout,
               int threads) noexcept;

private:
    std::mutex m_mutex;
    std::unique_ptr<decode::Decoder> m_decoder;
    PictureLayout m_layout;
    int m_threads = 0;
};

} // namespace vfw
