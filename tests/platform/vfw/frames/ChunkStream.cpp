// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/vfw/frames/ChunkStream.h"

#include "platform/vfw/FrameReader.h"
#include "platform/vfw/StreamHandles.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace vfw::test {

// Serves a video stream from chunks held in memory, and moves video between such chunks and AVI
// files. copyOf asks its source for each size first and for the data second, the same two-step
// protocol that readFormat and read answer here. Chunks and formats can then be altered before a
// frame reader uses the stream, and expectJumpDecodes bounds the decoding that one jump costs. A
// position is a chunk's index, counted from zero.
ChunkStream::ChunkStream(std::vector<std::uint8_t> format, std::vector<Chunk> chunks,
                         FOURCC handler)
    : m_chunks(std::move(chunks))
    , m_handler(handler) {
    // The entry at 0 must exist: readFormat steps back from a later entry and relies on finding
    // one.
    m_formats[0] = std::move(format);
}

void ChunkStream::changeFormat(LONG pos, std::vector<std::uint8_t> format) {
    m_formats[pos] = std::move(format);
}

void expectJumpDecodes(const std::shared_ptr<IAVIStream>& stream, LONG frame, std::size_t least,
                       std::size_t most) {
    SCOPED_TRACE("a jump to frame " + std::to_string(frame));
    // A new reader for each call keeps pictures decoded for earlier jumps out of the count.
    const auto reader = FrameReader::open(stream, nullptr);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->getFrame(frame));
    EXPECT_GE(reader->decodedPictures(), least);
    EXPECT_LE(reader->decodedPictures(), most);
}

std::shared_ptr<IAVIStream> openVideo(const std::string& path) {
    PAVIFILE file = nullptr;
    if (AVIFileOpen(&file, path.c_str(), OF_READ, nullptr) != AVIERR_OK)
        return nullptr;
    PAVISTREAM handle = nullptr;
    const HRESULT result = AVIFileGetStream(file, &handle, streamtypeVIDEO, 0);
    // Released before the result is checked, so that both outcomes give the file handle back.
    AVIFileRelease(file);
    if (result != AVIERR_OK)
        return nullptr;
    auto stream = streamFromHandle(handle); // keeps the stream alive after its handle is gone
    AVIStreamRelease(handle);
    return stream;
}

HRESULT writeVideo(const std::string& path, const AVISTREAMINFO& info,
                   const std::vector<std::uint8_t>& format, const std::vector<Chunk>& chunks) {
    PAVIFILE out = nullptr;
    HRESULT result = AVIFileOpen(&out, path.c_str(), OF_WRITE | OF_CREATE, nullptr);
    if (result != AVIERR_OK)
        return result;
    AVISTREAMINFO si = info;
    PAVISTREAM s = nullptr;
    result = AVIFileCreateStream(out, &s, &si);
    if (result == AVIERR_OK)
        result = AVIStreamSetFormat(s, 0, const_cast<std::uint8_t*>(format.data()),
                                    static_cast<LONG>(format.size()));
    // The first failure ends the loop and stays in `result`, while the releases below still run.
    for (std::size_t n = 0; result == AVIERR_OK && n < chunks.size(); ++n) {
        // AVIStreamWrite takes a non-const pointer, hence the copy.
        std::vector<std::uint8_t> data = chunks[n].data;
        result =
            AVIStreamWrite(s, static_cast<LONG>(n), 1, data.data(), static_cast<LONG>(data.size()),
                           chunks[n].key ? AVIIF_KEYFRAME : 0, nullptr, nullptr);
    }
    if (s)
        AVIStreamRelease(s);
    // The file is written out when its last handle goes.
    AVIFileRelease(out);
    return result;
}

std::shared_ptr<ChunkStream> ChunkStream::copyOf(IAVIStream& stream) {
    LONG size = 0;
    stream.readFormat(0, nullptr, &size);
    std::vector<std::uint8_t> format(static_cast<std::size_t>(size));
    stream.readFormat(0, format.data(), &size);
    std::vector<Chunk> chunks(stream.info().dwLength);
    for (LONG pos = 0; pos < static_cast<LONG>(chunks.size()); ++pos) {
        auto& chunk = chunks[static_cast<std::size_t>(pos)];
        LONG bytes = 0, samples = 0;
        // With no buffer this only asks for the chunk's size; `bytes` stays 0 if the read fails,
        // leaving the chunk empty.
        stream.read(pos, 1, nullptr, 0, &bytes, &samples);
        chunk.data.resize(static_cast<std::size_t>(bytes));
        if (bytes > 0)
            stream.read(pos, 1, chunk.data.data(), bytes, &bytes, &samples);
        // A chunk is a key frame when the backward search from it stops at once: with keys at 0
        // and 5, position 3 finds 0 and is none, position 5 finds itself.
        chunk.key = stream.findSample(pos, FIND_PREV | FIND_KEY) == pos;
    }
    return std::make_shared<ChunkStream>(std::move(format), std::move(chunks),
                                         stream.info().fccHandler);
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

// Answers only backward key-frame searches; other flags give -1, as does an empty stream. A
// position past the end starts at the last chunk: 12 of 10 chunks starts at 9.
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
    // The format in force is the last one set at or before `pos`. With formats at 0 and 5,
    // position 4 finds 5 and steps back to 0; position 5 finds the end and steps back to 5. `pos`
    // must not be negative.
    auto it = m_formats.upper_bound(pos);
    --it;
    const auto& f = it->second;
    // A short buffer gets a truncated format, yet `size` always returns the full length.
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
    // Set before the buffer is checked, so a caller whose buffer is too small still learns the
    // size needed.
    if (bytes)
        *bytes = static_cast<LONG>(data.size());
    if (samplesRead)
        *samplesRead = 1;
    if (buffer) {
        if (bufferSize < static_cast<LONG>(data.size()))
            return AVIERR_BUFFERTOOSMALL;
        std::memcpy(buffer, data.data(), data.size());
        // Size queries and failed reads are not counted, only chunks copied out.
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
    // An empty table may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!table.empty())
        std::memcpy(format.data() + sizeof h, table.data(), table.size() * sizeof(RGBQUAD));
    return format;
}

} // namespace vfw::test
