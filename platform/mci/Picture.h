// One decoded frame as the playback device hands it from its decoding thread to whoever shows it:
// an owned packed DIB (header, colour table, rows) that shares nothing with the frame reader it
// came from. Immutable once made, so any thread may read it.
//
// A 32-bit frame is kept top-down with every pixel opaque (0xFFRRGGBB in memory order B, G, R,
// 0xFF), the layout a window's surface takes as it is: drawing it then needs no conversion and no
// copy. Any other depth is kept as delivered.
#pragma once

#include "platform/vfw/PictureMemory.h"
#include "platform/win/dib.h"

#include <cstdint>
#include <memory>

namespace mci {

class Picture {
public:
    // Copies the packed DIB at `dib` into memory from `memory` (fresh memory when null), which
    // gets it back when the picture goes.
    Picture(LONG frame, const BITMAPINFOHEADER& dib, std::shared_ptr<vfw::PictureMemory> memory);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    LONG frame() const { return m_frame; }
    const BITMAPINFOHEADER& header() const {
        return *reinterpret_cast<const BITMAPINFOHEADER*>(m_dib.get());
    }
    const std::uint8_t* bits() const;
    // True when the rows are top-down opaque 32-bit pixels, width * 4 bytes apart.
    bool isOpaqueRgb32() const { return m_opaqueRgb32; }

private:
    LONG m_frame;
    std::shared_ptr<vfw::PictureMemory> m_memory;
    std::size_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_dib;
    std::size_t m_bitsOffset = 0;
    bool m_opaqueRgb32 = false;
};

using SharedPicture = std::shared_ptr<const Picture>;

} // namespace mci
