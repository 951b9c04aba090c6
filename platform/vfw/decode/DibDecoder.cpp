// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/DibDecoder.h"

#include "platform/vfw/decode/DibFormat.h"
#include "platform/win/DibHeader.h"
#include "platform/win/DibLayout.h"
#include "platform/win/DibPixels.h"

#include <cstring>
#include <mutex>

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

// The chunks of pictures, handed back as the pictures go, for the next chunks to be read
// into: a chunk read into fresh memory would be cleared and fault in every page first. Keeps a
// few. Any thread.
class ChunkSpares {
public:
    static constexpr std::size_t maxSpares = 4;

    ChunkSpares() { m_spares.reserve(maxSpares); }

    // Whether the chunks that come back are kept; the kept ones go when not.
    void keep(bool keep) {
        const std::scoped_lock lock(m_mutex);
        m_keep = keep;
        if (!keep)
            m_spares.clear();
    }
    // A chunk that came back, or none.
    std::vector<std::uint8_t> take() {
        const std::scoped_lock lock(m_mutex);
        if (m_spares.empty())
            return {};
        std::vector<std::uint8_t> spare = std::move(m_spares.back());
        m_spares.pop_back();
        return spare;
    }
    void giveBack(std::vector<std::uint8_t> chunk) noexcept {
        const std::scoped_lock lock(m_mutex);
        if (m_keep && m_spares.size() < maxSpares)
            m_spares.push_back(std::move(chunk));
    }

private:
    std::mutex m_mutex;
    std::vector<std::vector<std::uint8_t>> m_spares;
    bool m_keep = true;
};

namespace {

// A chunk as it was read, converted into the output's layout as it is rendered: the one copy of
// its rows that the frame reader's picture needs.
class ChunkPicture final : public Picture {
public:
    // `source`: the pixels of `chunk`, which the picture takes.
    ChunkPicture(std::vector<std::uint8_t> chunk, const win::DibView& source,
                 const OutputFormat& output, std::shared_ptr<ChunkSpares> spares)
        : m_chunk(std::move(chunk))
        , m_colors(source.colors.begin(), source.colors.end())
        , m_source(source)
        , m_output(output)
        , m_spares(std::move(spares)) {
        m_source.bits = m_chunk.data();
        m_source.colors = m_colors;
    }
    ~ChunkPicture() override { m_spares->giveBack(std::move(m_chunk)); }

    std::size_t bytes() const override { return m_chunk.size(); }
    bool render(std::uint8_t* bits, bool) const override {
        writeOutput(m_source, m_output, bits);
        return true;
    }

private:
    std::vector<std::uint8_t> m_chunk;
    std::vector<RGBQUAD> m_colors;
    win::DibView m_source;
    OutputFormat m_output;
    std::shared_ptr<ChunkSpares> m_spares;
};

} // namespace

DibDecoder::DibDecoder(const OutputFormat& output)
    : m_output(output)
    , m_spares(std::make_shared<ChunkSpares>()) {}

bool DibDecoder::handles(const BITMAPINFOHEADER& h) {
    if (isGreyFourcc(h.biCompression))
        return true;
    if (h.biCompression == BI_RGB)
        return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
               h.biBitCount == 24 || h.biBitCount == 32;
    // Other compressions are refused here, including RLE, which makeDecoder tests for next.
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

std::optional<win::DibView> DibDecoder::source(std::span<const std::uint8_t> chunk,
                                               std::span<const std::uint8_t> format) const {
    const auto h = win::readDibHeader(format);
    if (!h || !handles(*h) || h->biWidth != m_output.width)
        return std::nullopt;
    const LONG height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    if (height != m_output.height)
        return std::nullopt;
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
            return std::nullopt;
    }
    source.stride = chunk.size() >= srcRow * static_cast<std::size_t>(height) ? srcRow : width;
    source.bits = chunk.data();
    if (source.bitCount <= 8)
        source.colors = grey ? std::span<const RGBQUAD>(m_grey) : win::dibColorTable(format);
    if (source.bitCount == 16 || source.bitCount == 32)
        source.masks = win::defaultMasks(source.bitCount);
    if (h->biCompression == BI_BITFIELDS) {
        const auto masks = win::dibBitFieldMasks(format);
        if (!masks)
            return std::nullopt;
        source.masks = *masks;
    }
    return source;
}

void DibDecoder::keepSpares(std::size_t) {
    m_spares->keep(true);
}

void DibDecoder::releaseSpares() {
    m_spares->keep(false);
    m_memory->releaseSpares();
}

bool DibDecoder::send(LONG pos, std::span<const std::uint8_t> chunk,
                      std::span<const std::uint8_t> format, std::vector<DecodedPicture>& out) {
    const auto dib = source(chunk, format);
    if (!dib)
        return false;
    // Memory the pool hands out again as the cache lets pictures go: a picture in fresh memory
    // faults once for every page.
    auto picture = std::make_shared<DibPicture>(m_memory, m_output.imageBytes());
    writeOutput(*dib, m_output, picture->rows());
    out.push_back({pos, std::move(picture)});
    return true;
}

bool DibDecoder::sendTaking(LONG pos, std::vector<std::uint8_t>& chunk,
                            std::span<const std::uint8_t> format,
                            std::vector<DecodedPicture>& out) {
    const auto dib = source(chunk, format);
    if (!dib)
        return false;
    auto picture = std::make_shared<ChunkPicture>(std::move(chunk), *dib, m_output, m_spares);
    chunk = m_spares->take();
    out.push_back({pos, std::move(picture)});
    return true;
}

} // namespace vfw::decode
