// SPDX-License-Identifier: GPL-3.0-or-later
// Video streams for testing the frame reader: the first video stream of a movie as AVIFile opens
// it, a movie written through AVIFile from prepared chunks, and a stream over prepared chunks,
// built by hand or copied from a real one and then damaged on purpose.
#pragma once

#include "platform/vfw/IAVIStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vfw::test {

struct Chunk {
    std::vector<std::uint8_t> data;
    bool key = true;
};

class ChunkStream final : public IAVIStream {
public:
    ChunkStream(std::vector<std::uint8_t> format, std::vector<Chunk> chunks, FOURCC handler = 0);

    // A copy of every chunk, key-frame flag and the first format of `stream`.
    static std::shared_ptr<ChunkStream> copyOf(IAVIStream& stream);

    // From `pos` on, the stream's format is `format` (a palette change).
    void changeFormat(LONG pos, std::vector<std::uint8_t> format);
    std::vector<Chunk>& chunks() { return m_chunks; }
    // The format at the stream's start.
    const std::vector<std::uint8_t>& format() const { return m_formats.begin()->second; }

    AVISTREAMINFO info() const override;
    LONG findSample(LONG pos, LONG flags) const override;
    HRESULT readFormat(LONG pos, void* format, LONG* size) const override;
    HRESULT setFormat(LONG, const void*, LONG) override { return AVIERR_READONLY; }
    HRESULT read(LONG start, LONG samples, void* buffer, LONG bufferSize, LONG* bytes,
                 LONG* samplesRead) override;
    HRESULT write(LONG, LONG, const void*, LONG, DWORD, LONG*, LONG*) override {
        return AVIERR_READONLY;
    }

    // Chunks read so far: the reader's cost in reads.
    std::size_t reads() const { return m_reads; }

private:
    std::map<LONG, std::vector<std::uint8_t>> m_formats;
    std::vector<Chunk> m_chunks;
    FOURCC m_handler;
    std::size_t m_reads = 0;
};

// The first video stream of the movie at `path`, opened through AVIFile; null when it has none.
std::shared_ptr<IAVIStream> openVideo(const std::string& path);

// Expects a fresh frame reader of `stream` to show `frame` (a jump there) after decoding from
// `least` to `most` pictures.
void expectJumpDecodes(const std::shared_ptr<IAVIStream>& stream, LONG frame, std::size_t least,
                       std::size_t most);

// Writes the video stream `info` with format `format` and `chunks` (flagged as key frames by
// their `key`) as an AVI file through AVIFile's writer; the first result that is not AVIERR_OK.
HRESULT writeVideo(const std::string& path, const AVISTREAMINFO& info,
                   const std::vector<std::uint8_t>& format, const std::vector<Chunk>& chunks);

// A BITMAPINFOHEADER (and `table`) as a stream format block.
std::vector<std::uint8_t> makeFormat(LONG width, LONG height, WORD bitCount, DWORD compression,
                                     const std::vector<RGBQUAD>& table = {});

} // namespace vfw::test
