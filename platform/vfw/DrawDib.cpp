/*
 * Draws packed DIBs in two steps: a frame is converted whole into one buffer that the object
 * keeps, then painted from there, stretched without smoothing. A draw with DDF_UPDATE paints that
 * buffer again and skips the conversion, once a frame has been prepared. Frames of 8 bits or fewer
 * also leave their colour table behind, which is what gets realized later.
 */
#include "platform/vfw/DrawDib.h"

#include "platform/win/DibImage.h"

namespace vfw {

bool DrawDib::prepare(const BITMAPINFOHEADER& header, const void* bits) {
    const RGBQUAD* colours = win::packedDibColours(header);
    if (!bits)
        bits = win::packedDibBits(header);
    if (!win::convertDib(header, colours, bits, m_buffer))
        return false;
    m_prepared = true;
    if (header.biBitCount <= 8) {
        const std::size_t count = std::min<std::size_t>(win::dibColorCount(header), 256);
        m_palette.entries.assign(colours, colours + count);
        m_hasPalette = true;
    }
    return true;
}

void DrawDib::show(HDC dc, QRect destination, QRect source) {
    if (source.width() < 0 || source.height() < 0)
        source = m_buffer.rect();
    source &= m_buffer.rect();
    // The source is settled first because an unsized destination takes its size: with a whole
    // 320x240 frame as source, it becomes 320x240.
    if (destination.width() < 0 || destination.height() < 0)
        destination.setSize(source.size());
    if (source.isEmpty() || destination.isEmpty())
        return;
    dc->paint(destination, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (destination.size() == source.size())
            painter.drawImage(destination.topLeft(), m_buffer, source);
        else
            painter.drawImage(destination, m_buffer, source);
    });
}

bool DrawDib::draw(HDC dc, QRect destination, const BITMAPINFOHEADER* header, const void* bits,
                   QRect source, UINT flags) {
    // Without DDF_UPDATE, or before a first frame, a header is required.
    if (!(flags & DDF_UPDATE) || !m_prepared) {
        if (!header || !prepare(*header, bits))
            return false;
    }
    if (flags & DDF_DONTDRAW)
        return true;
    if (!dc)
        return false;
    show(dc, destination, source);
    return true;
}

UINT DrawDib::realize(HDC dc, bool background) {
    if (!m_hasPalette)
        return 0;
    return m_systemPalette.realize(m_palette, dc ? dc->window() : HWND_NONE, background);
}

} // namespace vfw
