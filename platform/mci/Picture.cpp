#include "platform/mci/Picture.h"

#include "platform/win/DibPixels.h"

#include <cstring>

namespace mci {

Picture::Picture(LONG frame, const BITMAPINFOHEADER& dib,
                 std::shared_ptr<vfw::PictureMemory> memory)
    : m_frame(frame)
    , m_memory(std::move(memory)) {
    const auto* start = reinterpret_cast<const std::uint8_t*>(&dib);
    // The frame reader's pictures are DIBs that the view reads; anything else is kept as its
    // header alone, with no rows to show.
    const auto view = win::parseDib(dib);
    m_bitsOffset = view ? static_cast<std::size_t>(view->bits - start) : sizeof dib;
    m_size = m_bitsOffset + (view ? view->imageBytes() : 0);
    // Every byte is written below: the memory is not cleared first.
    m_dib =
        m_memory ? m_memory->take(m_size) : std::make_unique_for_overwrite<std::uint8_t[]>(m_size);
    m_opaqueRgb32 = view && view->plainRgb32();
    if (!m_opaqueRgb32) {
        std::memcpy(m_dib.get(), &dib, m_size);
        return;
    }
    std::memcpy(m_dib.get(), &dib, m_bitsOffset);
    auto& header = *reinterpret_cast<BITMAPINFOHEADER*>(m_dib.get());
    header.biHeight = -view->height;
    const auto opaque = win::DibConverter::make(*view, win::PixelFormat::Opaque32);
    opaque->convert(m_dib.get() + m_bitsOffset, view->stride, true);
}

Picture::~Picture() {
    // The size must be the one taken, as later requests are matched against it.
    if (m_memory)
        m_memory->giveBack(std::move(m_dib), m_size);
}

const std::uint8_t* Picture::bits() const {
    return m_dib.get() + m_bitsOffset;
}

} // namespace mci
