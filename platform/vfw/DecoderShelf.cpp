// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/DecoderShelf.h"

namespace vfw {

namespace {

// Pictures a reader's first run holds before any goes back: the key frame's and those in flight.
constexpr std::size_t firstPictures = 4;

} // namespace

std::unique_ptr<decode::Decoder> DecoderShelf::take(const PictureLayout& layout, int threads) {
    const std::lock_guard lock(m_mutex);
    if (!m_decoder || m_layout.bitCount != layout.bitCount || m_layout.topDown != layout.topDown ||
        m_threads != threads)
        return nullptr;
    // Its pool keeps a few spares again, as a new decoder's does, until the reader asks more,
    // and readies memory for the first pictures the reader's run holds at once, beside its start.
    m_decoder->keepSpares(0);
    m_decoder->prepare(firstPictures);
    return std::move(m_decoder);
}

void DecoderShelf::leave(std::unique_ptr<decode::Decoder> decoder, const PictureLayout& layout,
                         int threads) noexcept {
    if (!decoder)
        return;
    try {
        decoder->reset();
        decoder->releaseSpares();
    } catch (...) {
        return; // out of memory: the decoder goes
    }
    std::unique_ptr<decode::Decoder> gone; // destroyed once the lock is
    const std::lock_guard lock(m_mutex);
    gone = std::move(m_decoder);
    m_decoder = std::move(decoder);
    m_layout = layout;
    m_threads = threads;
}

} // namespace vfw
