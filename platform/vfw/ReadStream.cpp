// SPDX-License-Identifier: GPL-3.0-or-later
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

// Positions and lengths are LONG: a larger value stops at the maximum instead of turning negative.
LONG clampLong(std::uint64_t v) {
    return static_cast<LONG>(std::min<std::uint64_t>(v, maxLong));
}

struct WaveFields {
    WORD tag = 0;
    DWORD samplesPerSec = 0;
    DWORD avgBytesPerSec = 0;
    WORD blockAlign = 0;
};

// Needs the first 14 bytes of the format. With fewer, each field stays 0, which the callers treat
// as not known.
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
    // Only formats of up to 8 bits per pixel are changed; others have no palette to index.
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
    // A record is four bytes (first entry, count, two that are skipped) and then four bytes for
    // each entry. `at` moves on only when four bytes are left, so the unsigned subtraction cannot
    // wrap.
    while (change.size() - at >= 4) {
        const std::size_t first = change[at];
        // A byte cannot hold 256, so a count of 0 stands for it.
        const std::size_t count = change[at + 1] == 0 ? 256 : change[at + 1];
        at += 4;
        for (std::size_t i = 0; i < count && change.size() - at >= 4; ++i, at += 4) {
            // Entries beyond the table are skipped but still stepped over, which keeps the next
            // record aligned: first 250 and count 10 on a table of 256 sets 250 to 255 and passes
            // over four.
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
    // With 0, 10, 20 and pos 15, next gives 20 and previous gives 10. Past the last entry next
    // gives -1, as previous does before the first.
    if (next) {
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), pos);
        return it == sorted.end() ? -1 : *it;
    }
    const auto it = std::upper_bound(sorted.begin(), sorted.end(), pos);
    return it == sorted.begin() ? -1 : *(it - 1);
}

} // namespace

namespace {

// Keeps the header's rate when both its parts are set; when either is 0, both are replaced by the
// first source that is usable. Reads s.format and s.sampleSize, so these must be filled in before
// the call.
void fixRate(StreamData& s, const StreamHeader& h, DWORD microSecPerFrame) {
    s.info.dwScale = h.scale;
    s.info.dwRate = h.rate;
    if (h.scale != 0 && h.rate != 0)
        return;
    const WaveFields wave = waveFields(s.format);
    if (h.type == streamtypeAUDIO && wave.tag == WAVE_FORMAT_PCM && s.sampleSize != 0 &&
        wave.samplesPerSec != 0) {
        s.info.dwScale = 1;
        s.info.dwRate = wave.samplesPerSec;
    } else if (h.type == streamtypeAUDIO && s.sampleSize != 0 && wave.avgBytesPerSec != 0) {
        // Bytes per second over bytes per sample: 16000 over blocks of 400 is 40 samples a second.
        s.info.dwScale = s.sampleSize;
        s.info.dwRate = wave.avgBytesPerSec;
    } else if (microSecPerFrame != 0) {
        // 40000 microseconds a frame gives 1000000 / 40000, 25 frames a second.
        s.info.dwScale = microSecPerFrame;
        s.info.dwRate = 1000000;
    } else {
        s.info.dwScale = 1;
        s.info.dwRate = 25;
    }
}

} // namespace

// Builds all that the opens of one file share about a stream. The order matters: the sample size
// decides how the length is counted, and both must stand before the information is filled in.
std::shared_ptr<const StreamData> describeStream(std::shared_ptr<const riff::ByteSource> source,
                                                 StreamDescription d) {
    auto data = std::make_shared<StreamData>();
    StreamData& s = *data;
    s.source = std::move(source);
    s.format = std::move(d.format);
    s.entries = std::move(d.index.entries);
    s.paletteChanges = std::move(d.index.paletteChanges);
    const StreamHeader& h = d.header;
    const WaveFields wave = waveFields(s.format);
    // The block size of PCM data wins over the header's sample size. Every other stream type keeps
    // 0 here, so that one chunk is one sample, whatever its header says.
    if (h.type == streamtypeAUDIO && h.sampleSize != 0)
        s.sampleSize =
            (wave.tag == WAVE_FORMAT_PCM && wave.blockAlign != 0) ? wave.blockAlign : h.sampleSize;
    // Cut before anything is counted, so that each chunk index fits a LONG.
    if (s.entries.size() > static_cast<std::size_t>(maxLong))
        s.entries.resize(static_cast<std::size_t>(maxLong));

    std::uint32_t largestChunk = 0;
    for (const IndexEntry& e : s.entries)
        largestChunk = std::max(largestChunk, e.size);
    if (s.sampleSize != 0) {
        // One start more than there are chunks, the last being the total: sizes 1000, 1000, 500
        // give 0, 1000, 2000, 2500. With samples of 4 bytes the length is 625; an incomplete block
        // at the end is not counted.
        s.chunkStarts.reserve(s.entries.size() + 1);
        std::uint64_t total = 0;
        for (const IndexEntry& e : s.entries) {
            s.chunkStarts.push_back(total);
            total += e.size;
        }
        s.chunkStarts.push_back(total);
        s.length = clampLong(total / s.sampleSize);
    } else {
        s.length = static_cast<LONG>(s.entries.size());
        std::size_t keys = 0;
        for (const IndexEntry& e : s.entries)
            keys += e.key ? 1 : 0;
        // A stream that marks no key frame at all has not marked them: each sample may be one.
        // When every sample is one (intra-only video, most audio) no list is kept.
        s.everyKey = keys == 0 || keys == s.entries.size();
        if (!s.everyKey) {
            s.keys.reserve(keys);
            for (std::size_t i = 0; i < s.entries.size(); ++i)
                if (s.entries[i].key)
                    s.keys.push_back(static_cast<LONG>(i));
        }
    }
    // The index was built by appending: what it grew by beyond its entries goes back.
    s.entries.shrink_to_fit();
    // The stream's start counts as a format start, and several changes at one position are listed
    // once.
    s.formatStarts.push_back(0);
    for (const PaletteChange& c : s.paletteChanges)
        if (static_cast<LONG>(c.position) != s.formatStarts.back())
            s.formatStarts.push_back(clampLong(c.position));

    AVISTREAMINFO& info = s.info;
    info.fccType = h.type;
    info.fccHandler = h.handler;
    info.dwFlags = h.flags & AVISTREAMINFO_DISABLED;
    if (!s.paletteChanges.empty())
        info.dwFlags |= AVISTREAMINFO_FORMATCHANGES;
    info.wPriority = h.priority;
    info.wLanguage = h.language;
    fixRate(s, h, d.microSecPerFrame);
    info.dwStart = 0;
    info.dwLength = static_cast<DWORD>(s.length);
    info.dwInitialFrames = h.initialFrames;
    // Raised to the largest chunk if need be, so that a buffer of this size takes any single chunk
    // whole.
    info.dwSuggestedBufferSize = std::max(h.suggestedBufferSize, largestChunk);
    info.dwQuality = h.quality;
    info.dwSampleSize = s.sampleSize;
    info.rcFrame = h.frame;
    if (h.type == streamtypeVIDEO && h.frame.right <= h.frame.left && h.frame.bottom <= h.frame.top)
        info.rcFrame = frameOfFormat(s.format);
    info.dwFormatChangeCount = static_cast<DWORD>(s.paletteChanges.size());
    std::copy_n(d.name.begin(), std::min(d.name.size(), sizeof info.szName - 1), info.szName);
    return data;
}

// Any direction other than next or from the start searches backwards.
LONG ReadStream::findSample(LONG pos, LONG flags) const {
    if (m_data->length == 0)
        return -1;
    const LONG dir = flags & FIND_DIR;
    const bool next = dir == FIND_NEXT || dir == FIND_FROM_START;
    if (dir == FIND_FROM_START)
        pos = 0;
    const LONG type = flags & FIND_TYPE;
    if (type == FIND_FORMAT)
        return findIn(m_data->formatStarts, pos, next);
    // The key list is filled only under these conditions; otherwise every sample is a key and the
    // plain range answer below serves.
    if (type == FIND_KEY && m_data->sampleSize == 0 && !m_data->everyKey)
        return findIn(m_data->keys, pos, next);
    // For a length of 100, next from -5 gives 0 and from 100 gives -1; previous from 150 gives 99
    // and from -5 gives -1.
    if (next)
        return pos >= m_data->length ? -1 : std::max(pos, 0);
    return pos < 0 ? -1 : std::min(pos, m_data->length - 1);
}

// The result may refer to m_current, which the next call can change, so use it before asking
// again. The cache is written although the method is const.
const std::vector<std::uint8_t>& ReadStream::formatAt(LONG pos) const {
    if (m_data->paletteChanges.empty())
        return m_data->format;
    // How many changes lie at or before `pos`; stepping forwards applies only the new ones.
    const auto wanted = static_cast<std::size_t>(
        std::upper_bound(m_data->paletteChanges.begin(), m_data->paletteChanges.end(), pos,
                         [](LONG p, const PaletteChange& c) {
                             return static_cast<std::int64_t>(p) < c.position;
                         }) -
        m_data->paletteChanges.begin());
    // With changes at 10, 20 and 30, pos 20 wants two. Going on to 25 applies nothing more, but
    // going back to 12 wants one: a change overwrites colours and cannot be undone, so the table
    // is rebuilt from the file's format.
    if (wanted < m_changesApplied || m_current.empty()) {
        m_current = m_data->format;
        m_changesApplied = 0;
    }
    std::vector<std::uint8_t> change;
    for (; m_changesApplied < wanted; ++m_changesApplied) {
        const PaletteChange& c = m_data->paletteChanges[m_changesApplied];
        change.resize(std::min(c.size, maxPaletteChangeSize));
        // A change that cannot be read is passed over and still counted, so the later ones apply
        // on top of what is there.
        if (m_data->source->readAt(c.offset, change.data(), change.size()))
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
    // The negative buffer size is refused here because both readers turn it into an unsigned
    // number.
    if (start < 0 || start >= m_data->length || bufferSize < 0 ||
        (samples < 0 && samples != AVISTREAMREAD_CONVENIENT))
        return AVIERR_BADPARAM;
    // Without a fixed sample size `samples` is not used: each call gives one whole chunk.
    if (m_data->sampleSize == 0)
        return readChunk(start, buffer, bufferSize, bytes, samplesRead);
    return readBlocks(start, samples, buffer, bufferSize, bytes, samplesRead);
}

HRESULT ReadStream::readChunk(LONG pos, void* buffer, LONG bufferSize, LONG* bytes,
                              LONG* samplesRead) const {
    // In range because read() has checked `pos` against the length, which is the number of entries
    // for such streams.
    const IndexEntry& e = m_data->entries[static_cast<std::size_t>(pos)];
    *bytes = static_cast<LONG>(e.size);
    if (buffer == nullptr) {
        *samplesRead = 1;
        return AVIERR_OK;
    }
    // *bytes already holds the chunk's size, so the caller learns how large a buffer it needs,
    // while *samplesRead stays 0.
    if (static_cast<std::uint32_t>(bufferSize) < e.size)
        return AVIERR_BUFFERTOOSMALL;
    if (!m_data->source->readAt(e.offset(), buffer, e.size)) {
        *bytes = 0;
        return AVIERR_FILEREAD;
    }
    *samplesRead = 1;
    return AVIERR_OK;
}

HRESULT ReadStream::readBlocks(LONG start, LONG samples, void* buffer, LONG bufferSize, LONG* bytes,
                               LONG* samplesRead) const {
    // Widened to 64 bits first, as the byte offset can exceed 32 bits though the position does
    // not.
    const std::uint64_t from =
        std::uint64_t{static_cast<std::uint32_t>(start)} * m_data->sampleSize;
    std::uint64_t count = static_cast<std::uint64_t>(m_data->length - start);
    if (samples == AVISTREAMREAD_CONVENIENT) {
        // As many as the chunk that holds the start has left.
        const auto chunk =
            std::upper_bound(m_data->chunkStarts.begin(), m_data->chunkStarts.end(), from);
        // With chunks starting at 0 and 1000 and samples of 4 bytes, start 100 is byte 400 and
        // (1000 - 400) / 4 gives 150. A block that runs over the chunk's end would give 0, so at
        // least one is taken.
        if (chunk != m_data->chunkStarts.end())
            count =
                std::min(count, std::max<std::uint64_t>(1, (*chunk - from) / m_data->sampleSize));
    } else {
        count = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(samples));
    }
    // Keeps the byte count within the LONG that reports it.
    count = std::min<std::uint64_t>(count, maxLong / m_data->sampleSize);
    if (buffer != nullptr) {
        // Only whole blocks are copied: 10 bytes hold two blocks of 4. When not even one fits,
        // *bytes tells the size of all that was asked for; a request for 0 samples succeeds with
        // nothing read.
        const std::uint64_t fit = static_cast<std::uint64_t>(bufferSize) / m_data->sampleSize;
        if (fit == 0 && count > 0) {
            *bytes = static_cast<LONG>(count * m_data->sampleSize);
            return AVIERR_BUFFERTOOSMALL;
        }
        count = std::min(count, fit);
        // On failure both results are still 0, though part of the buffer may have been written.
        if (!copyBytes(from, count * m_data->sampleSize, static_cast<std::uint8_t*>(buffer)))
            return AVIERR_FILEREAD;
    }
    *bytes = static_cast<LONG>(count * m_data->sampleSize);
    *samplesRead = static_cast<LONG>(count);
    return AVIERR_OK;
}

// Treats the chunks as one run of bytes, so a block may begin in one and end in the next.
bool ReadStream::copyBytes(std::uint64_t from, std::uint64_t count, std::uint8_t* out) const {
    auto chunk = std::upper_bound(m_data->chunkStarts.begin(), m_data->chunkStarts.end(), from);
    // The first start is 0, so there is always one to step back to. Where empty chunks share a
    // start, this lands on the last of them, the one that holds the byte.
    std::size_t i = static_cast<std::size_t>(chunk - m_data->chunkStarts.begin()) - 1;
    while (count > 0 && i < m_data->entries.size()) {
        const std::uint64_t within = from - m_data->chunkStarts[i];
        // With two chunks of 1000 bytes, 300 bytes from 900 take 100 from the first, then 200 from
        // the start of the second.
        const std::uint64_t n = std::min<std::uint64_t>(count, m_data->entries[i].size - within);
        if (n > 0 && !m_data->source->readAt(m_data->entries[i].offset() + within, out, n))
            return false;
        out += n;
        from += n;
        count -= n;
        ++i;
    }
    // False when the chunks end before the count is met.
    return count == 0;
}

} // namespace vfw
