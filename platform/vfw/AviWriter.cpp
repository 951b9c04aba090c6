// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/AviWriter.h"

#include "platform/vfw/AviHeaders.h"
#include "platform/vfw/AviLayout.h"

#include <algorithm>
#include <cstring>

namespace vfw {
namespace {

constexpr FOURCC fccOdml = mmioFOURCC('o', 'd', 'm', 'l');
constexpr FOURCC fccDmlh = mmioFOURCC('d', 'm', 'l', 'h');
// Room left after the headers for streams and formats that come once data is written.
constexpr std::uint64_t headerSlack = 4096;
// Segments stay below 1 GiB, as other writers keep them, so that the first one alone is a whole
// AVI 1.0 file; a super index of 64 entries lets a file grow to 64 of them.
constexpr std::uint64_t segmentLimit = 1ull << 30;
constexpr std::uint64_t maxSegmentSize = 0xFFFFFFFFull; // a RIFF size has 32 bits
constexpr std::size_t superIndexEntries = 64;
constexpr std::uint32_t superIndexSize = odmlIndexHeaderSize + 16 * superIndexEntries;
constexpr std::uint32_t dmlhSize = 248;
// The 4 bytes of the list type, the 8-byte 'dmlh' chunk header and its 248 bytes of data: 260.
constexpr std::uint32_t odmlListSize = 4 + 8 + dmlhSize;
// After wLongsPerEntry: bIndexSubType 0, then bIndexType.
constexpr std::uint16_t indexOfIndexes = std::uint16_t{odmlIndexOfIndexes} << 8;
constexpr std::uint16_t indexOfChunks = std::uint16_t{odmlIndexOfChunks} << 8;

// The size field holds the unpadded length, while the padding byte keeps the next chunk on an even
// offset: 5 bytes of data give a size of 5 and take 8 + 5 + 1 = 14 bytes.
void chunk(riff::ByteWriter& w, FOURCC id, const void* data, std::size_t size) {
    w.u32(id);
    w.u32(static_cast<std::uint32_t>(size));
    w.bytes(data, size);
    if (size & 1)
        w.zeros(1);
}

// No padding byte is added here, so `size` has to be even for the chunk after it to stay aligned.
void junk(riff::ByteWriter& w, std::uint32_t size) {
    w.u32(riff::fccJUNK);
    w.u32(size);
    w.zeros(size);
}

// Stream numbers in chunk ids have two digits: "00dc", "ix00".
FOURCC numbered(char a, char b, std::size_t stream, bool numberFirst) {
    // Holds for stream numbers below 100: stream 12 gives '1' and '2', as in "12dc" or "ix12".
    const char tens = static_cast<char>('0' + stream / 10);
    const char ones = static_cast<char>('0' + stream % 10);
    return numberFirst ? mmioFOURCC(tens, ones, a, b) : mmioFOURCC(a, b, tens, ones);
}

FOURCC chunkId(const WrittenStream& s, std::size_t stream) {
    if (s.info.fccType == streamtypeAUDIO)
        return numbered('w', 'b', stream, true);
    if (s.info.fccType == streamtypeTEXT)
        return numbered('t', 'x', stream, true);
    // BI_RGB is 0, so a zeroed header from a missing or short format would pass for uncompressed;
    // the size test in `uncompressed` keeps such a stream on 'dc'.
    BITMAPINFOHEADER bi{};
    std::memcpy(&bi, s.format.data(), std::min(s.format.size(), sizeof bi));
    const bool uncompressed = s.format.size() >= sizeof bi && bi.biCompression == BI_RGB;
    return numbered('d', uncompressed ? 'b' : 'c', stream, true);
}

} // namespace

AviWriter::~AviWriter() {
    // Completing the file on the last release. Every chunk was written (and its failure
    // reported) by the call that wrote it; what is left here is the indexes and the sizes. Nothing
    // can report a failure here any more: a file that cannot be completed is removed.
    if (!m_laidOut && !layOut()) {
        m_out->discard();
        return;
    }
    // Streams added since the last write have no entry yet; with one, headerList gives them an
    // empty super index in an OpenDML file.
    m_indexes.resize(m_streams.size());
    // closeSegment appends at the end of the file but works out its offsets from m_moviEnd, so the
    // two must agree before it runs.
    if (m_out->size() > m_moviEnd)
        m_out->truncate(m_moviEnd);
    // The order matters: closeSegment records the index places and the first segment's lengths
    // that headerList then reads. A file of one segment gets only its 'idx1'.
    if (!closeSegment(openDml(), false) || !writeHeaderList())
        m_out->discard();
}

HRESULT AviWriter::canAddStream(const AVISTREAMINFO& info) const {
    if (m_streams.size() >= maxStreams)
        return AVIERR_UNSUPPORTED;
    // The headers are built for a trial copy with the new stream in it, still without a format;
    // canSetFormat measures again when the format comes.
    std::vector<WrittenStream> streams = m_streams;
    streams.push_back({info, {}, 0});
    return fits(streams) ? AVIERR_OK : AVIERR_UNSUPPORTED;
}

HRESULT AviWriter::canSetFormat(std::size_t stream, std::span<const std::uint8_t> format) const {
    const WrittenStream& old = m_streams[stream];
    const bool same =
        std::equal(format.begin(), format.end(), old.format.begin(), old.format.end());
    // Setting the identical format again is accepted even once the stream has data.
    if (old.info.dwLength > 0 && !same)
        return AVIERR_UNSUPPORTED;
    std::vector<WrittenStream> streams = m_streams;
    streams[stream].format.assign(format.begin(), format.end());
    return fits(streams) ? AVIERR_OK : AVIERR_UNSUPPORTED;
}

// The 12 bytes of RIFF header, the list and at least an 8-byte 'JUNK' header must end by m_moviAt,
// the same condition writeHeaderList checks. Before the layout m_moviAt can still be chosen, so
// everything fits.
bool AviWriter::fits(const std::vector<WrittenStream>& streams) const {
    return !m_laidOut || 12 + headerList(streams).size() + 8 <= m_moviAt;
}

// Counts each stream's 'ix##' chunk (8 bytes of chunk header, the index header, 8 per entry), and
// in the first segment 'idx1' with 16 bytes for the new chunk. The standard indexes count in the
// first segment too, since it gets them if another segment follows. With 10 chunks in `stream`,
// its entries count as 88 bytes.
std::uint64_t AviWriter::closingBytes(std::size_t stream) const {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        const std::uint64_t count = m_indexes[i].count + (i == stream ? 1 : 0);
        if (count > 0)
            bytes += 8 + odmlIndexHeaderSize + 8 * count;
    }
    if (m_segments == 1)
        bytes += 8 + m_index.size() + 16;
    return bytes;
}

HRESULT AviWriter::writeChunk(std::size_t stream, std::span<const std::uint8_t> data, DWORD flags) {
    if (!m_laidOut && !layOut())
        return AVIERR_FILEWRITE;
    // Streams may have been added since the last chunk, and closingBytes and the index update
    // below need an entry for this one.
    m_indexes.resize(m_streams.size());
    const std::uint64_t padded = data.size() + (data.size() & 1);
    // A lambda, because closeSegment moves m_riffAt and m_moviEnd: the second call below measures
    // the new segment.
    const auto segmentSize = [&] {
        return m_moviEnd - m_riffAt + 8 + padded + closingBytes(stream);
    };
    // An empty segment is not closed, as a new one would offer no more room. A single chunk above
    // the 1 GiB limit therefore gets a segment of its own, bounded only by the 32-bit check that
    // follows.
    if (segmentSize() > segmentLimit && segmentHasData() &&
        (m_segments >= superIndexEntries || !closeSegment(true, true)))
        return AVIERR_FILEWRITE;
    if (segmentSize() > maxSegmentSize)
        return AVIERR_FILEWRITE;
    riff::ByteWriter header;
    const FOURCC id = chunkId(m_streams[stream], stream);
    header.u32(id);
    header.u32(static_cast<std::uint32_t>(data.size()));
    const bool written = m_out->append(header.data().data(), header.size()) &&
                         m_out->append(data.data(), data.size()) &&
                         ((data.size() & 1) == 0 || m_out->appendZeros(1));
    if (!written) {
        // Cuts off a partly written chunk. No index has been touched yet, so they still describe
        // just the complete chunks.
        m_out->truncate(m_moviEnd);
        return AVIERR_FILEWRITE;
    }
    const bool key = (flags & AVIIF_KEYFRAME) != 0;
    if (m_segments == 1) {
        m_index.u32(id);
        m_index.u32(key ? AVIIF_KEYFRAME : 0);
        // 'idx1' offsets count from the 'movi' type code, 8 bytes into the list, to the chunk's
        // header: the first chunk gets 12 - 8 = 4.
        m_index.u32(static_cast<std::uint32_t>(m_moviEnd - (m_moviAt + 8)));
        m_index.u32(static_cast<std::uint32_t>(data.size()));
    }
    StreamIndexes& x = m_indexes[stream];
    // Standard index offsets count from the start of the segment's 'movi' list to the chunk's
    // data, past its 8-byte header: the first chunk gets 12 + 8 = 20.
    x.entries.u32(static_cast<std::uint32_t>(m_moviEnd + 8 - m_segmentMoviAt));
    // The flag marks the frames that are not key frames, the reverse of 'idx1' above.
    x.entries.u32(static_cast<std::uint32_t>(data.size()) | (key ? 0 : odmlNotKeyFrame));
    ++x.count;
    const std::uint32_t bytesPerSample = sampleSize(stream);
    // Duration is in samples: 4096 bytes of 4-byte samples add 1024, while a stream without a
    // fixed sample size adds 1 per chunk.
    x.duration += bytesPerSample ? data.size() / bytesPerSample : 1;
    // Moved last, since the index entries above use the old value as the chunk's start.
    m_moviEnd = m_out->size();
    return AVIERR_OK;
}

bool AviWriter::closeSegment(bool standardIndexes, bool next) {
    // Everything is appended in one write and the state changes only once it is on disk, so a
    // failure leaves the segment open as it was.
    riff::ByteWriter tail;
    // A size of 0 marks a stream without chunks in this segment; it gets no 'ix##' chunk and no
    // super index entry.
    std::vector<StandardIndexPlace> places(m_indexes.size(), {0, 0, 0});
    for (std::size_t i = 0; standardIndexes && i < m_indexes.size(); ++i) {
        const StreamIndexes& x = m_indexes[i];
        if (x.count == 0)
            continue;
        const std::uint32_t size = odmlIndexHeaderSize + 8 * x.count;
        places[i] = {m_moviEnd + tail.size(), 8 + size,
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(x.duration, 0xFFFFFFFF))};
        tail.u32(numbered('i', 'x', i, false));
        tail.u32(size);
        // Two 32-bit values per entry, offset and size, as writeChunk stores them.
        tail.u16(2);
        tail.u16(indexOfChunks);
        tail.u32(x.count);
        tail.u32(chunkId(m_streams[i], i));
        // The base that the entries' 32-bit offsets are added to, which lets them reach data
        // anywhere in a large file.
        tail.u64(m_segmentMoviAt);
        tail.u32(0);
        tail.bytes(x.entries.data().data(), x.entries.size());
    }
    // Taken between the two kinds of index: the 'ix##' chunks lie inside the 'movi' list, 'idx1'
    // after it but still inside the RIFF chunk.
    const std::uint64_t moviEnd = m_moviEnd + tail.size();
    if (m_segments == 1) {
        tail.u32(fccIdx1);
        tail.u32(static_cast<std::uint32_t>(m_index.size()));
        tail.bytes(m_index.data().data(), m_index.size());
    }
    const std::uint64_t riffEnd = m_moviEnd + tail.size();
    if (next) {
        tail.u32(riff::fccRIFF);
        // A placeholder until this new segment is closed in its turn; the list size of 4 below
        // covers just the type code.
        tail.u32(0);
        tail.u32(fccAVIX);
        tail.u32(riff::fccLIST);
        tail.u32(4);
        tail.u32(fccMovi);
    }
    riff::ByteWriter sizes;
    // RIFF sizes leave out the 8 bytes of id and size. A list at 4608 whose chunks end at 4728
    // gets 112: 4 for its type and 108 of chunks.
    sizes.u32(static_cast<std::uint32_t>(moviEnd - m_segmentMoviAt - 8));
    sizes.u32(static_cast<std::uint32_t>(riffEnd - m_riffAt - 8));
    if (!m_out->append(tail.data().data(), tail.size()) ||
        !m_out->writeAt(m_segmentMoviAt + 4, sizes.data().data(), 4) ||
        !m_out->writeAt(m_riffAt + 4, sizes.data().data() + 4, 4)) {
        m_out->truncate(m_moviEnd);
        return false;
    }
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        StreamIndexes& x = m_indexes[i];
        if (places[i].size != 0)
            x.written.push_back(places[i]);
        if (m_segments == 1)
            x.firstSegmentLength = m_streams[i].info.dwLength;
        x.entries = {};
        x.count = 0;
        x.duration = 0;
    }
    if (next) {
        ++m_segments;
        m_riffAt = riffEnd;
        // The 'movi' list follows the 12-byte RIFF header directly. m_moviEnd then lies 12 bytes
        // past its start, so segmentHasData is false until a chunk is written.
        m_segmentMoviAt = riffEnd + 12;
        m_moviEnd = m_out->size();
    }
    return true;
}

// The length must not depend on whether the file is OpenDML: 'indx' and the 'odml' list each
// replace a 'JUNK' chunk of equal size. Otherwise headers that fitted while the file had one
// segment could outgrow their room when the destructor rewrites them.
riff::ByteWriter AviWriter::headerList(const std::vector<WrittenStream>& streams) const {
    MainHeader main;
    main.flags = avifHasIndex;
    main.streams = static_cast<DWORD>(streams.size());
    DWORD videoLength = 0;
    bool videoSeen = false;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const WrittenStream& s = streams[i];
        main.suggestedBufferSize = std::max(main.suggestedBufferSize, s.info.dwSuggestedBufferSize);
        // The first video stream alone supplies the frame time, frame count and picture size of
        // the main header.
        if (s.info.fccType == streamtypeVIDEO && !videoSeen) {
            videoSeen = true;
            // Rounded to the nearest microsecond in 64 bits: rate 30000 and scale 1001 give 33367.
            // A rate of 0 would divide by zero, so the field keeps its default.
            if (s.info.dwRate != 0)
                main.microSecPerFrame = static_cast<DWORD>(
                    (std::uint64_t{s.info.dwScale} * 1000000 + s.info.dwRate / 2) / s.info.dwRate);
            videoLength = s.info.dwLength;
            // In an OpenDML file the main header counts the frames of the first segment only.
            main.totalFrames = openDml() && i < m_indexes.size() ? m_indexes[i].firstSegmentLength
                                                                 : s.info.dwLength;
            main.width =
                static_cast<DWORD>(std::max(0, s.info.rcFrame.right - s.info.rcFrame.left));
            main.height =
                static_cast<DWORD>(std::max(0, s.info.rcFrame.bottom - s.info.rcFrame.top));
        }
    }
    riff::ByteWriter w;
    w.u32(riff::fccLIST);
    w.u32(0);
    w.u32(fccHdrl);
    w.u32(fccAvih);
    w.u32(mainHeaderSize);
    appendMainHeader(w, main);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const WrittenStream& s = streams[i];
        const std::size_t list = w.size();
        w.u32(riff::fccLIST);
        w.u32(0);
        w.u32(fccStrl);
        StreamHeader h;
        h.type = s.info.fccType;
        h.handler = s.info.fccHandler;
        h.flags = s.info.dwFlags & AVISTREAMINFO_DISABLED;
        h.priority = s.info.wPriority;
        h.language = s.info.wLanguage;
        h.initialFrames = s.info.dwInitialFrames;
        h.scale = s.info.dwScale;
        h.rate = s.info.dwRate;
        h.start = s.info.dwStart;
        h.length = s.info.dwLength;
        h.suggestedBufferSize = s.info.dwSuggestedBufferSize;
        h.quality = s.info.dwQuality;
        h.sampleSize = s.info.dwSampleSize;
        h.frame = s.info.rcFrame;
        w.u32(fccStrh);
        w.u32(streamHeaderSize);
        appendStreamHeader(w, h);
        chunk(w, fccStrf, s.format.data(), s.format.size());
        const std::size_t nameLength = strnlen(s.info.szName, sizeof s.info.szName);
        if (nameLength > 0)
            chunk(w, fccStrn, s.info.szName, nameLength + 1);
        // A stream being tried by canAddStream, or added since the last chunk, has no entry in
        // m_indexes and gets the filler instead.
        if (openDml() && i < m_indexes.size()) {
            const std::vector<StandardIndexPlace>& places = m_indexes[i].written;
            w.u32(fccIndx);
            w.u32(superIndexSize);
            // Four 32-bit values per entry: a 64-bit offset, the size and the duration.
            w.u16(4);
            w.u16(indexOfIndexes);
            w.u32(static_cast<std::uint32_t>(places.size()));
            w.u32(chunkId(s, i));
            w.zeros(12);
            for (const StandardIndexPlace& p : places) {
                w.u64(p.offset);
                w.u32(p.size);
                w.u32(p.duration);
            }
            // Unused entries are zeroed to keep the size fixed: 3 places leave 61 * 16 = 976
            // bytes. The count cannot pass 64, as each segment adds at most one place per stream
            // and writeChunk opens no more than 64 segments.
            w.zeros(16 * (superIndexEntries - places.size()));
        } else {
            junk(w, superIndexSize);
        }
        w.patch32(list + 4, static_cast<std::uint32_t>(w.size() - list - 8));
    }
    if (openDml()) {
        w.u32(riff::fccLIST);
        w.u32(odmlListSize);
        w.u32(fccOdml);
        w.u32(fccDmlh);
        w.u32(dmlhSize);
        // The length of the whole video stream, where the main header has the first segment's
        // alone.
        w.u32(videoLength);
        w.zeros(dmlhSize - 4);
    } else {
        junk(w, odmlListSize);
    }
    w.patch32(4, static_cast<std::uint32_t>(w.size() - 8));
    return w;
}

bool AviWriter::layOut() {
    m_laidOut = true;
    const std::uint64_t headerEnd = 12 + headerList(m_streams).size();
    // Rounds up to a multiple of 512 with the slack and a 'JUNK' header included: headers ending
    // at 3000 need 7104, which puts 'movi' at 7168.
    m_moviAt = (headerEnd + 8 + headerSlack + 511) / 512 * 512;
    m_segmentMoviAt = m_moviAt;
    riff::ByteWriter w;
    w.u32(riff::fccRIFF);
    w.u32(0);
    w.u32(fccAVI);
    // writeHeaderList writes at offset 12 and fills up to m_moviAt, so the RIFF header goes first
    // and m_moviAt must be set by now.
    if (!m_out->append(w.data().data(), w.size()) || !writeHeaderList())
        return false;
    riff::ByteWriter movi;
    movi.u32(riff::fccLIST);
    movi.u32(4);
    movi.u32(fccMovi);
    if (!m_out->writeAt(m_moviAt, movi.data().data(), movi.size()))
        return false;
    m_moviEnd = m_out->size();
    return true;
}

// The header list at the start of the file, then 'JUNK' up to the 'movi' list.
bool AviWriter::writeHeaderList() {
    riff::ByteWriter w = headerList(m_streams);
    const std::uint64_t junkAt = 12 + w.size();
    if (junkAt + 8 > m_moviAt)
        return false;
    // Fills the gap exactly, so the 'movi' list is neither overwritten nor moved: with 'movi' at
    // 7168 and the headers ending at 3000, 4160 bytes.
    junk(w, static_cast<std::uint32_t>(m_moviAt - junkAt - 8));
    return m_out->writeAt(12, w.data().data(), w.size());
}

} // namespace vfw
