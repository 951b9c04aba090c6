// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/FileWriter.h"

#include "platform/vfw/StreamFormat.h"
#include "platform/vfw/WriteStream.h"
#include "platform/vfw/riff/Bytes.h"
#include "platform/win/mmsystem.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vfw {

// Keeps one record per stream in m_streams and leaves the file's layout to the derived writer.
// Creating a stream, setting its format and writing samples each ask that writer first and change
// the record after it agrees, so a refused call leaves the counts as they were. A stream is known
// by its index in m_streams, which these methods only append to, so the index given to a
// WriteStream stays good. The file's summary is worked out from the records on request.
AVIFILEINFO FileWriter::info() const {
    AVIFILEINFO info{};
    info.dwCaps = AVIFILECAPS_CANREAD | AVIFILECAPS_CANWRITE;
    info.dwStreams = static_cast<DWORD>(m_streams.size());
    for (const WrittenStream& s : m_streams) {
        info.dwSuggestedBufferSize =
            std::max(info.dwSuggestedBufferSize, s.info.dwSuggestedBufferSize);
        if (s.info.fccType == streamtypeVIDEO && info.dwWidth == 0) {
            info.dwWidth =
                static_cast<DWORD>(std::max(0, s.info.rcFrame.right - s.info.rcFrame.left));
            info.dwHeight =
                static_cast<DWORD>(std::max(0, s.info.rcFrame.bottom - s.info.rcFrame.top));
        }
        // Scale, rate and length are taken together from the first stream whose scale is not zero,
        // so they describe the same stream.
        if (info.dwScale == 0) {
            info.dwScale = s.info.dwScale;
            info.dwRate = s.info.dwRate;
            info.dwLength = s.info.dwLength;
        }
    }
    // The copy stops one byte short, so the zero from `info{}` still ends a longer name.
    std::strncpy(info.szFileType, fileType(), sizeof info.szFileType - 1);
    return info;
}

HRESULT FileWriter::getStream(std::shared_ptr<IAVIStream>& stream, DWORD type, LONG index) {
    stream.reset();
    // `index` counts down over matching streams, type 0 matching all: with video, audio, audio, a
    // request for audio 1 skips i = 0, passes i = 1 and returns i = 2.
    for (std::size_t i = 0; i < m_streams.size() && index >= 0; ++i) {
        if (type != 0 && m_streams[i].info.fccType != type)
            continue;
        if (index-- == 0) {
            stream = std::make_shared<WriteStream>(shared_from_this(), i);
            return AVIERR_OK;
        }
    }
    return AVIERR_NODATA;
}

HRESULT FileWriter::createStream(std::shared_ptr<IAVIStream>& stream, const AVISTREAMINFO& info) {
    stream.reset();
    if (const HRESULT hr = canAddStream(info); hr != AVIERR_OK)
        return hr;
    WrittenStream s;
    s.info = info;
    // The length and buffer size grow in writeSamples, so they must start from zero whatever the
    // caller's header says.
    s.info.dwLength = 0;
    s.info.dwSuggestedBufferSize = 0;
    s.info.dwFormatChangeCount = 0;
    s.info.dwEditCount = 0;
    s.info.szName[sizeof s.info.szName - 1] = 0;
    m_streams.push_back(s);
    stream = std::make_shared<WriteStream>(shared_from_this(), m_streams.size() - 1);
    return AVIERR_OK;
}

HRESULT FileWriter::setFormat(std::size_t stream, std::span<const std::uint8_t> format) {
    if (const HRESULT hr = canSetFormat(stream, format); hr != AVIERR_OK)
        return hr;
    WrittenStream& s = m_streams[stream];
    s.format.assign(format.begin(), format.end());
    if (s.info.fccType == streamtypeVIDEO && s.info.rcFrame.right <= s.info.rcFrame.left)
        s.info.rcFrame = frameOfFormat(format);
    return AVIERR_OK;
}

std::uint32_t FileWriter::sampleSize(std::size_t stream) const {
    const WrittenStream& s = m_streams[stream];
    if (s.info.fccType != streamtypeAUDIO || s.info.dwSampleSize == 0)
        return 0;
    // The format's block size wins over a header that disagrees with it, as when reading.
    if (s.format.size() >= 14 && riff::le16(&s.format[0]) == WAVE_FORMAT_PCM &&
        riff::le16(&s.format[12]) != 0)
        return riff::le16(&s.format[12]);
    return s.info.dwSampleSize;
}

HRESULT FileWriter::writeSamples(std::size_t stream, std::span<const std::uint8_t> data,
                                 LONG samples, DWORD flags) {
    WrittenStream& s = m_streams[stream];
    // Summed in 64 bits so that a 32-bit wrap cannot hide the excess: at length 2147483647 one
    // more sample is refused before its chunk is written.
    if (static_cast<std::uint64_t>(s.info.dwLength) + static_cast<std::uint64_t>(samples) >
        std::numeric_limits<LONG>::max())
        return AVIERR_BADPARAM;
    if (const HRESULT hr = writeChunk(stream, data, flags); hr != AVIERR_OK)
        return hr;
    s.info.dwLength += static_cast<DWORD>(samples);
    s.info.dwSampleSize = sampleSize(stream);
    s.info.dwSuggestedBufferSize =
        std::max<DWORD>(s.info.dwSuggestedBufferSize, static_cast<DWORD>(data.size()));
    s.bytes += data.size();
    return AVIERR_OK;
}

} // namespace vfw
