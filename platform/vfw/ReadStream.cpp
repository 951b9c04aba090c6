#include "platform/vfw/ReadStream.h"

#include "platform/vfw/StreamFormat.h"
#include "platform/vfw/riff/Bytes.h"
#include "platform/win/DibHeader.h"
#include "platform/win/mmsystem.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vfw {
namespace {

// A change of all 256 entries takes 1028 bytes; a chunk may hold a few.
constexpr std::uint32_t maxPaletteChangeSize = 1u << 16;

constexpr LONG maxLong = std::numeric_limits<LONG>::max();

LONG clampLong(std::uint64_t v) {
    return static_cast<LONG>(std::min<std::uint64_t>(v, maxLong));
}

struct WaveFields {
    WORD tag = 0;
    DWORD samplesPerSec = 0;
    DWORD avgBytesPerSec = 0;
    WORD blockAlign = 0;
};

WaveFields waveFields(const std::vector<std::uint8_t>& format) {
    WaveFields w;
    if (format.size() >= 14) {
        w.tag = riff::le16(&format[0]);
        w.samplesPerSec = riff::le32(&format[4]);
        w.avgBytesPerSec = riff::le32(&format[8]);
        w.blockAlign = riff::le16(&format[12]);
    }
    return w;
}

// Applies the AVIPALCHANGE records of one '##pc' chunk to the colour table of a DIB format.
void applyPaletteChange(std::vector<std::uint8_t>& format,
                        const std::vector<std::uint8_t>& change) {
    const auto header = win::readDibHeader(format);
    if (!header || header->biBitCount > 8)
        return;
    const std::span<const RGBQUAD> table = win::dibColorTable(format);
    if (table.empty())
        return;
    // The table as it stands in `format`, to change in place.
    auto* entries =
        format.data() + (reinterpret_cast<const std::uint8_t*>(table.data()) - format.data());
    std::size_t at = 0;
    while (change.size() - at >= 4) {
        const std::size_t first = change[at];
        const std::size_t count = change[at + 1] == 0 ? 256 : change[at + 1];
        at += 4;
        for (std::size_t i = 0; i < count && change.size() - at >= 4; ++i, at += 4) {
            if (first + i >= table.size())
                continue;
            // PALETTEENTRY is red, green, blue; RGBQUAD is blue, green, red.
            std::uint8_t* q = entries + (first + i) * 4;
            q[0] = change[at + 2];
            q[1] = change[at + 1];
            q[2] = change[at];
            q[3] = 0;
        }
    }
}

// The entry of `sorted` that FIND_PREV (largest <= pos) or FIND_NEXT (smallest >= pos) asks for.
LONG findIn(const std::vector<LONG>& sorted, LONG pos, bool next) {
    if (next) {
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), pos);
        return it == sorted.end() ? -1 : *it;
    }
    const auto it = std::upper_bound(sorted.begin(), sorted.end(), pos);
    return it == sorted.begin() ? -1 : *(it - 1);
}

} // namespace

ReadStream::ReadStream(std::shared_ptr<const riff::ByteSource> source, StreamDescription d)
    : m_source(std::move(source))
    , m_format(std::move(d.format))
    , m_entries(std::move(d.index.entries))
    , m_paletteChanges(std::move(d.index.paletteChanges)) {
    const StreamHeader& h = d.header;
    const WaveFields wave = waveFields(m_format);
    if (h.type == streamtypeAUDIO && h.sampleSize != 0)
        m_sampleSize =
            (wave.tag == WAVE_FORMAT_PCM && wave.blockAlign != 0) ? wave.blockAlign : h.sampleSize;
    if (m_entries.size() > static_cast<std::size_t>(maxLong))
        m_entries.resize(static_cast<std::size_t>(maxLong));

    std::uint32_t largestChunk = 0;
    for (const IndexEntry& e : m_entries)
        largestChunk = std::max(largestChunk, e.size);
    if (m_sampleSize != 0) {
        m_chunkStarts.reserve(m_entries.size() + 1);
        std::uint64_t total = 0;
        for (const IndexEntry& e : m_entries) {
            m_chunkStarts.push_back(total);
            total += e.size;
        }
        m_chunkStarts.push_back(total);
        m_length = clampLong(total / m_sampleSize);
    } else {
        m_length = static_cast<LONG>(m_entries.size());
        std::size_t keys = 0;
        for (const IndexEntry& e : m_entries)
            keys += e.key ? 1 : 0;
        // A stream that marks no key frame at all has not marked them: each sample may be one.
        // When every sample is one (intra-only video, most audio) no list is kept.
        m_everyKey = keys == 0 || keys == m_entries.size();
        if (!m_everyKey) {
            m_keys.reserve(keys);
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                if (m_entries[i].key)
                    m_keys.push_back(static_cast<LONG>(i));
        }
    }
    // The index was built by appending: what it grew by beyond its entries goes back.
    m_entries.shrink_to_fit();
    m_formatStarts.push_back(0);
    for (const PaletteChange& c : m_paletteChanges)
        if (static_cast<LONG>(c.position) != m_formatStarts.back())
            m_formatStarts.push_back(clampLong(c.position));

    m_info.fccType = h.type;
    m_info.fccHandler = h.handler;
    m_info.dwFlags = h.flags & AVISTREAMINFO_DISABLED;
    if (!m_paletteChanges.empty())
        m_info.dwFlags |= AVISTREAMINFO_FORMATCHANGES;
    m_info.wPriority = h.priority;
    m_info.wLanguage = h.language;
    fixRate(h, d.microSecPerFrame);
    m_info.dwStart = 0;
    m_info.dwLength = static_cast<DWORD>(m_length);
    m_info.dwInitialFrames = h.initialFrames;
    m_info.dwSuggestedBufferSize = std::max(h.suggestedBufferSize, largestChunk);
    m_info.dwQuality = h.quality;
    m_info.dwSampleSize = m_sampleSize;
    m_info.rcFrame = h.frame;
    if (h.type == streamtypeVIDEO && h.frame.right <= h.frame.left && h.frame.bottom <= h.frame.top)
        m_info.rcFrame = frameOfFormat(m_format);
    m_info.dwFormatChangeCount = static_cast<DWORD>(m_paletteChanges.size());
    std::copy_n(d.name.begin(), std::min(d.name.size(), sizeof m_info.szName - 1), m_info.szName);
}

void ReadStream::fixRate(const StreamHeader& h, DWORD microSecPerFrame) {
    m_info.dwScale = h.scale;
    m_info.dwRate = h.rate;
    if (h.scale != 0 && h.rate != 0)
        return;
    const WaveFields wave = waveFields(m_format);
    if (h.type == streamtypeAUDIO && wave.tag == WAVE_FORMAT_PCM && m_sampleSize != 0 &&
        wave.samplesPerSec != 0) {
        m_info.dwScale = 1;
        m_info.dwRate = wave.samplesPerSec;
    } else if (h.type == streamtypeAUDIO && m_sampleSize != 0 && wave.avgBytesPerSec != 0) {
        m_info.dwScale = m_sampleSize;
        m_info.dwRate = wave.avgBytesPerSec;
    } else if (microSecPerFrame != 0) {
        m_info.dwScale = microSecPerFrame;
        m_info.dwRate = 1000000;
    } else {
        m_info.dwScale = 1;
        m_info.dwRate = 25;
    }
}

LONG ReadStream::findSample(LONG pos, LONG flags) const {
    if (m_length == 0)
        return -1;
    const LONG dir = flags & FIND_DIR;
    const bool next = dir == FIND_NEXT || dir == FIND_FROM_START;
    if (dir == FIND_FROM_START)
        pos = 0;
    const LONG type = flags & FIND_TYPE;
    if (type == FIND_FORMAT)
        return findIn(m_formatStarts, pos, next);
    if (type == FIND_KEY && m_sampleSize == 0 && !m_everyKey)
        return findIn(m_keys, pos, next);
    if (next)
        return pos >= m_length ? -1 : std::max(pos, 0);
    return pos < 0 ? -1 : std::min(pos, m_length - 1);
}

const std::vector<std::uint8_t>& ReadStream::formatAt(LONG pos) const {
    if (m_paletteChanges.empty())
        return m_format;
    // How many changes lie at or before `pos`; stepping forwards applies only the new ones.
    const auto wanted = static_cast<std::size_t>(
        std::upper_bound(m_paletteChanges.begin(), m_paletteChanges.end(), pos,
                         [](LONG p, const PaletteChange& c) {
                             return static_cast<std::int64_t>(p) < c.position;
                         }) -
        m_paletteChanges.begin());
    if (wanted < m_changesApplied || m_current.empty()) {
        m_current = m_format;
        m_changesApplied = 0;
    }
    std::vector<std::uint8_t> change;
    for (; m_changesApplied < wanted; ++m_changesApplied) {
        const PaletteChange& c = m_paletteChanges[m_changesApplied];
        change.resize(std::min(c.size, maxPaletteChangeSize));
        if (m_source->readAt(c.offset, change.data(), change.size()))
            applyPaletteChange(m_current, change);
    }
    return m_current;
}

HRESULT ReadStream::readFormat(LONG pos, void* format, LONG* size) const {
    if (size == nullptr)
        return AVIERR_BADPARAM;
    return copyFormatOut(formatAt(pos), format, size);
}

HRESULT ReadStream::read(LONG start, LONG samples, void* buffer, LONG bufferSize, LONG* bytes,
                         LONG* samplesRead) {
    LONG ignoredBytes = 0;
    LONG ignoredSamples = 0;
    bytes = bytes ? bytes : &ignoredBytes;
    samplesRead = samplesRead ? samplesRead : &ignoredSamples;
    *bytes = 0;
    *samplesRead = 0;
    if (start < 0 || start >= m_length || bufferSize < 0 ||
        (samples < 0 && samples != AVISTREAMREAD_CONVENIENT))
        return AVIERR_BADPARAM;
    if (m_sampleSize == 0)
        return readChunk(start, buffer, bufferSize, bytes, samplesRead);
    return readBlocks(start, samples, buffer, bufferSize, bytes, samplesRead);
}

HRESULT ReadStream::readChunk(LONG pos, void* buffer, LONG bufferSize, LONG* bytes,
                              LONG* samplesRead) const {
    const IndexEntry& e = m_entries[static_cast<std::size_t>(pos)];
    *bytes = static_cast<LONG>(e.size);
    if (buffer == nullptr) {
        *samplesRead = 1;
        return AVIERR_OK;
    }
    if (static_cast<std::uint32_t>(bufferSize) < e.size)
        return AVIERR_BUFFERTOOSMALL;
    if (!m_source->readAt(e.offset(), buffer, e.size)) {
        *bytes = 0;
        return AVIERR_FILEREAD;
    }
    *samplesRead = 1;
    return AVIERR_OK;
}

HRESULT ReadStream::readBlocks(LONG start, LONG samples, void* buffer, LONG bufferSize, LONG* bytes,
                               LONG* samplesRead) const {
    const std::uint64_t from = std::uint64_t{static_cast<std::uint32_t>(start)} * m_sampleSize;
    std::uint64_t count = static_cast<std::uint64_t>(m_length - start);
    if (samples == AVISTREAMREAD_CONVENIENT) {
        // As many as the chunk that holds the start has left.
        const auto chunk = std::upper_bound(m_chunkStarts.begin(), m_chunkStarts.end(), from);
        if (chunk != m_chunkStarts.end())
            count = std::min(count, std::max<std::uint64_t>(1, (*chunk - from) / m_sampleSize));
    } else {
        count = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(samples));
    }
    count = std::min<std::uint64_t>(count, maxLong / m_sampleSize);
    if (buffer != nullptr) {
        const std::uint64_t fit = static_cast<std::uint64_t>(bufferSize) / m_sampleSize;
        if (fit == 0 && count > 0) {
            *bytes = static_cast<LONG>(count * m_sampleSize);
            return AVIERR_BUFFERTOOSMALL;
        }
        count = std::min(count, fit);
        if (!copyBytes(from, count * m_sampleSize, static_cast<std::uint8_t*>(buffer)))
            return AVIERR_FILEREAD;
    }
    *bytes = static_cast<LONG>(count * m_sampleSize);
    *samplesRead = static_cast<LONG>(count);
    return AVIERR_OK;
}

bool ReadStream::copyBytes(std::uint64_t from, std::uint64_t count, std::uint8_t* out) const {
    auto chunk = std::upper_bound(m_chunkStarts.begin(), m_chunkStarts.end(), from);
    std::size_t i = static_cast<std::size_t>(chunk - m_chunkStarts.begin()) - 1;
    while (count > 0 && i < m_entries.size()) {
        const std::uint64_t within = from - m_chunkStarts[i];
        const std::uint64_t n = std::min<std::uint64_t>(count, m_entries[i].size - within);
        if (n > 0 && !m_source->readAt(m_entries[i].offset() + within, out, n))
            return false;
        out += n;
        from += n;
        count -= n;
        ++i;
    }
    return count == 0;
}

} // namespace vfw
