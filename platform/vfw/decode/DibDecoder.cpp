// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/DibDecoder.h"

#include "platform/vfw/decode/DibFormat.h"
#include "platform/win/DibHeader.h"
#include "platform/win/DibLayout.h"
#include "platform/win/DibPixels.h"

#include <cstring>

namespace vfw::decode {

DibPicture::DibPicture(std::shared_ptr<PictureMemory> memory, std::size_t size)
    : m_memory(std::move(memory))
    , m_size(size)
    , m_rows(m_memory->take(size)) {}

DibPicture::~DibPicture() {
    m_memory->giveBack(std::move(m_rows), m_size);
}

bool DibPicture::render(std::uint8_t* bits, bool) const {
    std::memcpy(bits, m_rows.get(), m_size);
    return true;
}

bool DibDecoder::handles(const BITMAPINFOHEADER& h) {
    if (isGreyFourcc(h.biCompression))
        return true;
    if (h.biCompression == BI_RGB)
        return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
               h.biBitCount == 24 || h.biBitCount == 32;
    if (h.biCompression == BI_BITFIELDS)
        return h.biBitCount == 16 || h.biBitCount == 32;
    return false;
}

void writeOutput(const win::DibView& source, const OutputFormat& output, std::uint8_t* bits) {
    const win::PixelFormat format = output.bitCount == 8    ? win::PixelFormat::Index8
                                    : output.bitCount == 24 ? win::PixelFormat::Bgr24
                                                            : win::PixelFormat::Opaque32;
    if (const auto converter = win::DibConverter::make(source, format))
        converter->convert(bits, output.rowBytes(), output.topDown);
}

bool DibDecoder::send(LONG pos, std::span<const std::uint8_t> chunk,
                      std::span<const std::uint8_t> format, std::vector<DecodedPicture>& out) {
    const auto h = win::readDibHeader(format);
    if (!h || !handles(*h) || h->biWidth != m_output.width)
        return false;
    const LONG height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    if (height != m_output.height)
        return false;
    const bool grey = isGreyFourcc(h->biCompression);
    win::DibView source;
    source.width = h->biWidth;
    source.height = height;
    source.bitCount = grey ? 8 : h->biBitCount;
    // Grey FourCCs are stored top-down whatever the sign of the height; RGB DIBs are top-down
    // only with a negative height. biSizeImage is not trusted: writers get it wrong.
    source.topDown = grey || h->biHeight < 0;
    const std::size_t srcRow = win::dibRowBytes(h->biWidth, source.bitCount);
    const auto width = static_cast<std::size_t>(h->biWidth);
    if (chunk.size() < srcRow * static_cast<std::size_t>(height)) {
        // Some writers do not pad grey rows to 32 bits.
        if (!(source.bitCount == 8 && chunk.size() >= width * static_cast<std::size_t>(height)))
            return false;
    }
    source.stride = chunk.size() >= srcRow * static_cast<std::size_t>(height) ? srcRow : width;
    source.bits = chunk.data();
    const auto greyTable = win::greyColorTable();
    if (source.bitCount <= 8)
        source.colors = grey ? std::span<const RGBQUAD>(greyTable) : win::dibColorTable(format);
    if (source.bitCount == 16 || source.bitCount == 32)
        source.masks = win::defaultMasks(source.bitCount);
    if (h->biCompression == BI_BITFIELDS) {
        const auto masks = win::dibBitFieldMasks(format);
        if (!masks)
            return false;
        source.masks = *masks;
    }
    // Memory the pool hands out again as the cache lets pictures go: a picture in fresh memory
    // faults once for every page.
    auto picture = std::make_shared<DibPicture>(m_memory, m_output.imageBytes());
    writeOutput(source, m_output, picture->rows());
    out.push_back({pos, std::move(picture)});
    return true;
}

} // namespace vfw::decode
