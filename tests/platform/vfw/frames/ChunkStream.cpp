#include "tests/platform/vfw/frames/ChunkStream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vfw::test {

namespace {

DWORD le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    DWORD v = 0;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}

} // namespace

ChunkStream::ChunkStream(std::vector<std::uint8_t> format, std::vector<Chunk> chunks,
                         FOURCC handler)
    : m_chunks(std::move(chunks))
    , m_handler(handler) {
    m_formats[0] = std::move(format);
}

void ChunkStream::changeFormat(LONG pos, std::vector<std::uint8_t> format) {
    m_formats[pos] = std::move(format);
}

std::shared_ptr<ChunkStream> ChunkStream::fromAvi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> d{std::istreambuf_iterator<char>(in), {}};
    if (d.size() < 12)
        return nullptr;
    std::vector<std::uint8_t> format;
    FOURCC handler = 0;
    int videoIndex = -1, streamIndex = 0;
    std::size_t movi = 0;
    std::vector<Chunk> chunks;
    // Walks lists and chunks; the first 'vids' strl gives the format, idx1 the chunks.
    std::size_t at = 12;
    std::vector<std::size_t> ends{d.size()};
    while (at + 8 <= d.size()) {
        while (ends.size() > 1 && at >= ends.back())
            ends.pop_back();
        const DWORD id = le32(d, at);
        const DWORD size = le32(d, at + 4);
        const std::size_t body = at + 8;
        if (id == mmioFOURCC('L', 'I', 'S', 'T')) {
            const DWORD type = le32(d, body);
            if (type == mmioFOURCC('m', 'o', 'v', 'i')) {
                movi = body;
                at = body + size + (size & 1);
                continue;
            }
            ends.push_back(body + size);
            at = body + 4;
            continue;
        }
        if (id == mmioFOURCC('s', 't', 'r', 'h')) {
            if (videoIndex < 0 && le32(d, body) == streamtypeVIDEO) {
                videoIndex = streamIndex;
                handler = le32(d, body + 4);
            }
            ++streamIndex;
        } else if (id == mmioFOURCC('s', 't', 'r', 'f') && videoIndex == streamIndex - 1 &&
                   format.empty()) {
            format.assign(d.begin() + static_cast<long>(body),
                          d.begin() + static_cast<long>(body + size));
        } else if (id == mmioFOURCC('i', 'd', 'x', '1') && videoIndex >= 0) {
            const char tens = static_cast<char>('0' + videoIndex / 10);
            const char ones = static_cast<char>('0' + videoIndex % 10);
            std::size_t base = 0;
            bool baseKnown = false;
            for (std::size_t e = body; e + 16 <= body + size; e += 16) {
                const DWORD ckid = le32(d, e);
                if ((ckid & 0xFFFF) != (DWORD(BYTE(tens)) | DWORD(BYTE(ones)) << 8))
                    continue;
                const char kind = static_cast<char>(ckid >> 16);
                if (kind == 'p')
                    continue;
                const DWORD offset = le32(d, e + 8), length = le32(d, e + 12);
                if (!baseKnown) {
                    base =
                        movi + offset + 4 <= d.size() && le32(d, movi + offset) == ckid ? movi : 0;
                    baseKnown = true;
                }
                const std::size_t data = base + offset + 8;
                Chunk chunk;
                chunk.key = (le32(d, e + 4) & AVIIF_KEYFRAME) != 0;
                if (data + length <= d.size())
                    chunk.data.assign(d.begin() + static_cast<long>(data),
                                      d.begin() + static_cast<long>(data + length));
                chunks.push_back(std::move(chunk));
            }
        }
        at = body + size + (size & 1);
    }
    if (format.empty())
        return nullptr;
    return std::make_shared<ChunkStream>(std::move(format), std::move(chunks), handler);
}

AVISTREAMINFO ChunkStream::info() const {
    AVISTREAMINFO info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = m_handler;
    info.dwScale = 1;
    info.dwRate = 15;
    info.dwLength = static_cast<DWORD>(m_chunks.size());
    return info;
}

LONG ChunkStream::findSample(LONG pos, LONG flags) const {
    const LONG size = static_cast<LONG>(m_chunks.size());
    if ((flags & FIND_PREV) && (flags & FIND_KEY)) {
        for (LONG p = std::min(pos, size - 1); p >= 0; --p) {
            if (m_chunks[static_cast<std::size_t>(p)].key)
                return p;
        }
    }
    return -1;
}

HRESULT ChunkStream::readFormat(LONG pos, void* format, LONG* size) const {
    auto it = m_formats.upper_bound(pos);
    --it;
    const auto& f = it->second;
    if (format)
        std::memcpy(format, f.data(), std::min<std::size_t>(f.size(), std::size_t(*size)));
    *size = static_cast<LONG>(f.size());
    return AVIERR_OK;
}

HRESULT ChunkStream::read(LONG start, LONG, void* buffer, LONG bufferSize, LONG* bytes,
                          LONG* samplesRead) {
    if (start < 0 || start >= static_cast<LONG>(m_chunks.size()))
        return AVIERR_NODATA;
    const auto& data = m_chunks[static_cast<std::size_t>(start)].data;
    if (bytes)
        *bytes = static_cast<LONG>(data.size());
    if (samplesRead)
        *samplesRead = 1;
    if (buffer) {
        if (bufferSize < static_cast<LONG>(data.size()))
            return AVIERR_BUFFERTOOSMALL;
        std::memcpy(buffer, data.data(), data.size());
        ++m_reads;
    }
    return AVIERR_OK;
}

std::vector<std::uint8_t> makeFormat(LONG width, LONG height, WORD bitCount, DWORD compression,
                                     const std::vector<RGBQUAD>& table) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = compression;
    h.biClrUsed = static_cast<DWORD>(table.size());
    std::vector<std::uint8_t> format(sizeof h + table.size() * sizeof(RGBQUAD));
    std::memcpy(format.data(), &h, sizeof h);
    if (!table.empty())
        std::memcpy(format.data() + sizeof h, table.data(), table.size() * sizeof(RGBQUAD));
    return format;
}

} // namespace vfw::test
