// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/WaveWriter.h"

#include "platform/vfw/riff/Bytes.h"
#include "platform/win/mmsystem.h"

#include <algorithm>
#include <cstring>

namespace vfw {
namespace {

constexpr FOURCC fccWAVE = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC fccFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC fccData = mmioFOURCC('d', 'a', 't', 'a');
constexpr FOURCC fccFact = mmioFOURCC('f', 'a', 'c', 't');
// RIFF sizes are 32 bits; the header takes the rest.
constexpr std::uint64_t maxDataSize = 0xFFFFFFFFull - 4096;

// The stream's length in samples of its sample rate, which a 'fact' chunk gives for compressed
// sound: its header counts blocks or chunks of dwScale / dwRate seconds each.
std::uint32_t soundSamples(const WrittenStream& s) {
    if (s.info.dwRate == 0 || s.format.size() < 8)
        return 0;
    const unsigned __int128 ticks =
        static_cast<unsigned __int128>(s.info.dwLength) * s.info.dwScale * riff::le32(&s.format[4]);
    return static_cast<std::uint32_t>(
        std::min<unsigned __int128>((ticks + s.info.dwRate / 2) / s.info.dwRate, 0xFFFFFFFFu));
}

} // namespace

WaveWriter::~WaveWriter() {
    // Completing the file on the last release: every byte of data was already written (and
    // checked) by the calls that wrote it. Nothing can report a failure here any more: a file that
    // cannot be completed is removed.
    if (!m_headerWritten && (m_streams.empty() || m_streams.front().format.empty()))
        return;
    if (!complete())
        m_out->discard();
}

bool WaveWriter::complete() {
    if (!m_headerWritten && !writeHeader())
        return false;
    const std::uint64_t dataSize = m_streams.front().bytes;
    if ((dataSize & 1) && !m_out->appendZeros(1))
        return false;
    riff::ByteWriter sizes;
    sizes.u32(static_cast<std::uint32_t>(dataSize));
    sizes.u32(static_cast<std::uint32_t>(m_out->size() - 8));
    if (!m_out->writeAt(m_dataSizeAt, sizes.data().data(), 4) ||
        !m_out->writeAt(4, sizes.data().data() + 4, 4))
        return false;
    if (m_factAt == 0)
        return true;
    riff::ByteWriter fact;
    fact.u32(soundSamples(m_streams.front()));
    return m_out->writeAt(m_factAt, fact.data().data(), 4);
}

HRESULT WaveWriter::canAddStream(const AVISTREAMINFO& info) const {
    return m_streams.empty() && info.fccType == streamtypeAUDIO ? AVIERR_OK : AVIERR_UNSUPPORTED;
}

HRESULT WaveWriter::canSetFormat(std::size_t, std::span<const std::uint8_t> format) const {
    if (format.size() < sizeof(PCMWAVEFORMAT))
        return AVIERR_BADFORMAT;
    if (m_headerWritten &&
        !std::equal(format.begin(), format.end(), m_streams.front().format.begin(),
                    m_streams.front().format.end()))
        return AVIERR_UNSUPPORTED;
    return AVIERR_OK;
}

HRESULT WaveWriter::writeChunk(std::size_t, std::span<const std::uint8_t> data, DWORD) {
    if (m_streams.front().format.empty())
        return AVIERR_BADFORMAT;
    if (m_streams.front().bytes + data.size() > maxDataSize)
        return AVIERR_FILEWRITE;
    if (!m_headerWritten && !writeHeader())
        return AVIERR_FILEWRITE;
    return m_out->append(data.data(), data.size()) ? AVIERR_OK : AVIERR_FILEWRITE;
}

bool WaveWriter::writeHeader() {
    std::vector<std::uint8_t> format = m_streams.front().format;
    // Plain PCM is written with the 16-byte format that every reader expects.
    WAVEFORMATEX wave{};
    std::memcpy(&wave, format.data(), std::min(format.size(), sizeof wave));
    if (wave.wFormatTag == WAVE_FORMAT_PCM && wave.cbSize == 0)
        format.resize(sizeof(PCMWAVEFORMAT));
    riff::ByteWriter w;
    w.u32(riff::fccRIFF);
    w.u32(0);
    w.u32(fccWAVE);
    w.u32(fccFmt);
    w.u32(static_cast<std::uint32_t>(format.size()));
    w.bytes(format.data(), format.size());
    if (format.size() & 1)
        w.zeros(1);
    // Compressed sound says how many samples it decodes to; players need it to tell the length.
    if (wave.wFormatTag != WAVE_FORMAT_PCM) {
        w.u32(fccFact);
        w.u32(4);
        m_factAt = w.size();
        w.u32(0);
    }
    w.u32(fccData);
    m_dataSizeAt = w.size();
    w.u32(0);
    m_headerWritten = m_out->append(w.data().data(), w.size());
    return m_headerWritten;
}

} // namespace vfw
