// SPDX-License-Identifier: GPL-3.0-or-later
// A stream of a file opened for reading (AVI or WAVE): its header as the file gives it, corrected
// where the file's numbers cannot be right, its format and the index of its samples.
//
// Positions are sample numbers counted from 0: sample N of a video stream is its Nth index entry
// (a zero-length entry is a dropped frame and still counts); fixed-size audio is addressed in
// blocks of dwSampleSize bytes across its chunks. A ReadStream belongs to one open of its file
// and is used from one thread at a time; what it reads (the StreamData) it shares with every
// other open of the same file.
#pragma once

#include "platform/vfw/AviHeaders.h"
#include "platform/vfw/AviIndex.h"
#include "platform/vfw/DecoderShelf.h"
#include "platform/vfw/IAVIStream.h"
#include "platform/vfw/SharedPictures.h"

#include <memory>
#include <string>

namespace vfw {

struct StreamDescription {
    StreamHeader header;
    std::vector<std::uint8_t> format;
    std::string name;
    StreamIndex index;
    // The main header's frame duration, for a stream whose own rate is 0.
    DWORD microSecPerFrame = 0;
};

// A stream as its file handler parsed it: its information, format and index. Immutable but for
// what its readers share, so any thread may read it; shared by every open of the same
// file and by their ReadStreams.
struct StreamData {
    std::shared_ptr<const riff::ByteSource> source;
    AVISTREAMINFO info{};
    std::vector<std::uint8_t> format;
    std::vector<IndexEntry> entries;
    std::vector<PaletteChange> paletteChanges;
    std::vector<LONG> keys; // key-frame positions, ascending, unless every one is
    bool everyKey = false;
    std::vector<LONG> formatStarts; // 0 and every palette change's position, ascending
    // Bytes of one sample, or 0 when each chunk is one sample.
    std::uint32_t sampleSize = 0;
    // With fixed-size samples: where each chunk starts in the stream's bytes, and the total.
    std::vector<std::uint64_t> chunkStarts;
    LONG length = 0;
    // What its frame readers share: the parts that change, safely from any thread.
    const std::shared_ptr<SharedPictures> pictures = std::make_shared<SharedPictures>();
    const std::shared_ptr<DecoderShelf> decoders = std::make_shared<DecoderShelf>();
};

// The stream that `description` describes in `source`.
std::shared_ptr<const StreamData> describeStream(std::shared_ptr<const riff::ByteSource> source,
                                                 StreamDescription description);

class ReadStream final : public IAVIStream {
public:
    explicit ReadStream(std::shared_ptr<const StreamData> data)
        : m_data(std::move(data)) {}

    AVISTREAMINFO info() const override { return m_data->info; }
    LONG findSample(LONG pos, LONG flags) const override;
    HRESULT readFormat(LONG pos, void* format, LONG* size) const override;
    HRESULT setFormat(LONG, const void*, LONG) override { return AVIERR_READONLY; }
    HRESULT read(LONG start, LONG samples, void* buffer, LONG bufferSize, LONG* bytes,
                 LONG* samplesRead) override;
    HRESULT write(LONG, LONG, const void*, LONG, DWORD, LONG*, LONG*) override {
        return AVIERR_READONLY;
    }
    std::shared_ptr<SharedPictures> sharedPictures() const override { return m_data->pictures; }
    std::shared_ptr<DecoderShelf> decoderShelf() const override { return m_data->decoders; }

private:
    // The format with the palette changes up to `pos` applied; valid until the next call.
    const std::vector<std::uint8_t>& formatAt(LONG pos) const;
    HRESULT readChunk(LONG pos, void* buffer, LONG bufferSize, LONG* bytes,
                      LONG* samplesRead) const;
    HRESULT readBlocks(LONG start, LONG samples, void* buffer, LONG bufferSize, LONG* bytes,
                       LONG* samplesRead) const;
    bool copyBytes(std::uint64_t from, std::uint64_t count, std::uint8_t* out) const;

    std::shared_ptr<const StreamData> m_data;
    // The format at the last position asked for, and how many palette changes it holds.
    mutable std::vector<std::uint8_t> m_current;
    mutable std::size_t m_changesApplied = 0;
};

} // namespace vfw
