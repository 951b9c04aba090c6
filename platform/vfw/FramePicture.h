// SPDX-License-Identifier: GPL-3.0-or-later
// Frame N's picture as the frame reader hands it out: a packed DIB (BITMAPINFOHEADER, colour
// table, rows) in the layout the reader was opened for, converted once, straight into that
// layout. Never changed once made, it is shared: the AVIFile surface hands out its bytes until its
// next call, the playback device keeps it in its queue, and any thread may read it and let it go.
// It holds nothing of the reader; its memory comes from the reader's PictureMemory, which gets it
// back when the last holder lets go.
#pragma once

#include "platform/vfw/PictureMemory.h"
#include "platform/win/dib.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vfw {

// How a reader lays its pictures out: 8 bits with a colour table (palettized and grey sources
// only), 24 bits, or 32 bits whose fourth byte is 0xFF (opaque, as a window's surface takes it);
// rows bottom-up as DIBs keep them, or top-down (a negative biHeight).
struct PictureLayout {
    WORD bitCount = 24;
    bool topDown = false;
};

class FramePicture {
public:
    // A picture of `frame` of `size` bytes (header, colour table and rows, the rows `bitsOffset`
    // bytes in) in memory from `memory`, whose contents the reader writes before it shares it.
    FramePicture(LONG frame, std::size_t size, std::size_t bitsOffset,
                 std::shared_ptr<PictureMemory> memory);
    FramePicture(const FramePicture&) = delete;
    FramePicture& operator=(const FramePicture&) = delete;
    ~FramePicture();

    LONG frame() const { return m_frame; }
    // The packed DIB, `size()` bytes.
    const void* dib() const { return m_block.get(); }
    std::size_t size() const { return m_size; }
    const BITMAPINFOHEADER& header() const {
        return *reinterpret_cast<const BITMAPINFOHEADER*>(m_block.get());
    }
    // biClrUsed entries; none above 8 bits.
    const RGBQUAD* colours() const {
        return reinterpret_cast<const RGBQUAD*>(m_block.get() + sizeof(BITMAPINFOHEADER));
    }
    // The first row in memory: the top one when top-down, else the bottom one.
    const std::uint8_t* bits() const { return m_block.get() + m_bitsOffset; }
    std::size_t rowBytes() const { return win::dibRowBytes(header().biWidth, header().biBitCount); }

    // For the reader that makes the picture, before anyone else sees it.
    std::uint8_t* block() { return m_block.get(); }

private:
    LONG m_frame;
    std::size_t m_size;
    std::size_t m_bitsOffset;
    std::shared_ptr<PictureMemory> m_memory;
    std::unique_ptr<std::uint8_t[]> m_block;
};

} // namespace vfw
