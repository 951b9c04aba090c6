// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/WaveReader.h"

#include "platform/vfw/riff/Bytes.h"
#include "platform/win/mmsystem.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vfw {
namespace {

// Turns the bytes of a RIFF WAVE source into a FileData with one audio stream. openWave checks the
// twelve-byte head, walks the chunks for the format and the sound data, and derives the sample
// size and clock from the format. describeStream has to run before the file record is filled, as
// the record copies its scale, rate and length from the stream.
constexpr FOURCC fccWAVE = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC fccFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC fccData = mmioFOURCC('d', 'a', 't', 'a');
constexpr std::uint32_t maxFormatSize = 1u << 16;

} // namespace

HRESULT openWave(std::shared_ptr<const riff::ByteSource> source,
                 std::shared_ptr<const FileData>& file) {
    file.reset();
    std::uint8_t head[12];
    if (!source->readAt(0, head, sizeof head) || riff::le32(head) != riff::fccRIFF ||
        riff::le32(head + 8) != fccWAVE)
        return AVIERR_BADFORMAT;
    // Writers that never finished leave the sizes at 0 or past the end: the file's end holds.
    std::uint64_t end = std::uint64_t{8} + riff::le32(head + 4);
    if (end < 12 || end > source->size())
        end = source->size();

    std::vector<std::uint8_t> format;
    std::optional<riff::Chunk> data;
    riff::ChunkReader reader(*source, 12, end);
    riff::Chunk chunk;
    // The walk ends once a 'data' chunk is found, so a 'fmt ' chunk counts only when it comes
    // before the sound.
    while (reader.next(chunk) && !data) {
        if (chunk.id == fccFmt && format.empty())
            riff::readChunkData(*source, chunk, format, std::min(chunk.size, maxFormatSize));
        else if (chunk.id == fccData)
            data = chunk;
    }
    if (format.size() < sizeof(PCMWAVEFORMAT))
        return AVIERR_BADFORMAT;
    WAVEFORMATEX wave{};
    std::memcpy(&wave, format.data(), std::min(format.size(), sizeof wave));
    WORD blockAlign = wave.nBlockAlign;
    // A block size of 0 is replaced by the channels times the bits rounded up to bytes: 2 channels
    // of 12 bits give 2 * 2 = 4.
    if (blockAlign == 0)
        blockAlign =
            static_cast<WORD>(std::max(1, wave.nChannels * ((wave.wBitsPerSample + 7) / 8)));

    StreamDescription d;
    d.header.type = streamtypeAUDIO;
    d.header.sampleSize = blockAlign;
    if (wave.wFormatTag == WAVE_FORMAT_PCM) {
        d.header.scale = 1;
        d.header.rate = wave.nSamplesPerSec;
    } else {
        // One sample is a block here, lasting blockAlign / nAvgBytesPerSec seconds.
        d.header.scale = blockAlign;
        d.header.rate = wave.nAvgBytesPerSec;
    }
    if (data) {
        // The inner min keeps the subtraction from wrapping when the chunk starts past the
        // source's end; the size is then 0.
        const std::uint64_t size = std::min<std::uint64_t>(
            data->size, source->size() - std::min(source->size(), data->dataOffset()));
        d.index.entries.push_back({data->dataOffset(), static_cast<std::uint32_t>(size), true});
    }
    d.format = std::move(format);
    auto stream = describeStream(source, std::move(d));

    AVIFILEINFO info{};
    const AVISTREAMINFO& si = stream->info;
    info.dwMaxBytesPerSec = wave.nAvgBytesPerSec;
    info.dwCaps = AVIFILECAPS_CANREAD;
    info.dwStreams = 1;
    info.dwScale = si.dwScale;
    info.dwRate = si.dwRate;
    info.dwLength = si.dwLength;
    std::strncpy(info.szFileType, "Wave File", sizeof info.szFileType - 1);
    file = std::make_shared<FileData>(FileData{info, {stream}});
    return AVIERR_OK;
}

} // namespace vfw
