// One decoded frame as the playback device hands it from its decoding thread to whoever shows it:
// an owned packed DIB (header, colour table, rows) that shares nothing with the frame reader it
// came from. Immutable once made, so any thread may read it.
#pragma once

#include "platform/win/dib.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mci {

class Picture {
public:
    // Copies the packed DIB at `dib`.
    Picture(LONG frame, const BITMAPINFOHEADER& dib);

    LONG frame() const { return m_frame; }
    const BITMAPINFOHEADER& header() const {
        return *reinterpret_cast<const BITMAPINFOHEADER*>(m_dib.data());
    }
    const RGBQUAD* colours() const;
    const std::uint8_t* bits() const;

private:
    LONG m_frame;
    std::vector<std::uint8_t> m_dib;
    std::size_t m_bitsOffset = 0;
};

using SharedPicture = std::shared_ptr<const Picture>;

} // namespace mci
