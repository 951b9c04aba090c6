// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/FramePicture.h"

namespace vfw {

// Takes its block from the PictureMemory on construction and returns it with its size on
// destruction; m_memory must stay declared before m_block, which is taken through it.
FramePicture::FramePicture(LONG frame, std::size_t size, std::size_t bitsOffset,
                           std::shared_ptr<PictureMemory> memory)
    : m_frame(frame)
    , m_size(size)
    , m_bitsOffset(bitsOffset)
    , m_memory(std::move(memory))
    , m_block(m_memory->take(size)) {}

FramePicture::~FramePicture() {
    m_memory->giveBack(std::move(m_block), m_size);
}

} // namespace vfw
