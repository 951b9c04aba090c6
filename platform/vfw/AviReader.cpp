// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/AviReader.h"

#include "platform/vfw/AviLayout.h"
#include "platform/vfw/riff/Bytes.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vfw {
namespace {

using riff::Chunk;
using riff::ChunkReader;

// Formats are headers with a colour table or codec set-up data; nothing real comes near this.
constexpr std::uint32_t maxFormatSize = 1u << 20;
constexpr std::uint32_t maxNameSize = 256;

struct ParsedStream {
    std::optional<StreamHeader> header;
    std::vector<std::uint8_t> format;
    std::string name;
    std::vector<std::uint8_t> superIndex;
};

struct ParsedFile {
    MainHeader main;
    bool hasHeaderList = false;
    std::vector<ParsedStream> streams;
    std::vector<MoviList> movi;
    std::optional<Chunk> idx1;
};

class AviParser {
public:
    explicit AviParser(const riff::ByteSource& source)
        : m_source(source) {}

    bool parse(ParsedFile& file) {
        std::uint8_t head[12];
        if (!m_source.readAt(0, head, sizeof head) || riff::le32(head) != riff::fccRIFF ||
            riff::le32(head + 8) != fccAVI)
            return false;
        const std::uint32_t riffSize = riff::le32(head + 4);
        // A size of 0 or one past the end comes from a writer that never finished the file.
        std::uint64_t riffEnd = std::uint64_t{8} + riffSize;
        if (riffSize < 4 || riffEnd > m_source.size())
            riffEnd = m_source.size();
        parseSegment(12, riffEnd, file, true);
        if (!file.hasHeaderList)
            return false;
        // OpenDML: further RIFF 'AVIX' segments follow, each with a 'movi' list of its own.
        ChunkReader top(m_source, riffEnd + (riffEnd & 1), m_source.size());
        Chunk chunk;
        while (top.next(chunk)) {
            if (chunk.id == riff::fccRIFF && chunk.listType == fccAVIX)
                parseSegment(chunk.listBegin(), riff::listEnd(m_source, chunk, m_source.size()),
                             file, false);
            else if (chunk.id != riff::fccJUNK && chunk.id != riff::fccRIFF)
                break;
        }
        return true;
    }

private:
    void parseSegment(std::uint64_t begin, std::uint64_t end, ParsedFile& file, bool first) {
        ChunkReader reader(m_source, begin, end);
        Chunk chunk;
        while (reader.next(chunk)) {
            if (first && chunk.listType == fccHdrl && !file.hasHeaderList) {
                file.hasHeaderList = true;
                parseHeaderList(chunk, end, file);
            } else if (chunk.listType == fccMovi) {
                const bool openEnded = chunk.size < 4 || chunk.dataEnd() > end;
                file.movi.push_back({chunk.offset + 8, chunk.listBegin(),
                                     openEnded ? end : riff::listEnd(m_source, chunk, end)});
                // A 'movi' list of unknown size runs to the end of its segment.
                if (openEnded)
                    return;
            } else if (first && chunk.id == fccIdx1 && !file.idx1) {
                file.idx1 = chunk;
            }
        }
    }

    void parseHeaderList(const Chunk& hdrl, std::uint64_t limit, ParsedFile& file) {
        const std::uint64_t end = riff::listEnd(m_source, hdrl, limit);
        ChunkReader reader(m_source, hdrl.listBegin(), end);
        Chunk chunk;
        std::vector<std::uint8_t> data;
        while (reader.next(chunk)) {
            if (chunk.id == fccAvih) {
                if (riff::readChunkData(m_source, chunk, data, mainHeaderSize))
                    file.main = parseMainHeader(data);
            } else if (chunk.listType == fccStrl && file.streams.size() < maxStreams) {
                file.streams.push_back(parseStreamList(chunk, end));
            }
        }
    }

    ParsedStream parseStreamList(const Chunk& strl, std::uint64_t limit) {
        ParsedStream stream;
        ChunkReader reader(m_source, strl.listBegin(), riff::listEnd(m_source, strl, limit));
        Chunk chunk;
        std::vector<std::uint8_t> data;
        while (reader.next(chunk)) {
            if (chunk.id == fccStrh && !stream.header) {
                if (riff::readChunkData(m_source, chunk, data, streamHeaderSize))
                    stream.header = parseStreamHeader(data);
            } else if (chunk.id == fccStrf && stream.format.empty()) {
                riff::readChunkData(m_source, chunk, stream.format,
                                    std::min(chunk.size, maxFormatSize));
            } else if (chunk.id == fccStrn && stream.name.empty()) {
                if (riff::readChunkData(m_source, chunk, data, maxNameSize))
                    stream.name.assign(data.begin(), std::find(data.begin(), data.end(), 0));
            } else if (chunk.id == fccIndx && stream.superIndex.empty()) {
                riff::readChunkData(m_source, chunk, stream.superIndex, chunk.size);
            }
        }
        return stream;
    }

    const riff::ByteSource& m_source;
};

// Where the next chunk after the last indexed one starts, or 0 when nothing is indexed.
std::uint64_t indexedEnd(const std::vector<StreamIndex>& streams) {
    std::uint64_t end = 0;
    for (const StreamIndex& s : streams)
        for (const IndexEntry& e : s.entries)
            end = std::max(end, e.offset() + e.size + (e.size & 1));
    return end;
}

bool anyEntries(const std::vector<StreamIndex>& streams) {
    return std::any_of(streams.begin(), streams.end(),
                       [](const StreamIndex& s) { return !s.entries.empty(); });
}

// The streams marked in `which` take the chunks a scan of every 'movi' list finds, with the
// key-frame flags their index gives (nothing to keep for a stream it left empty).
void rescan(const riff::ByteSource& source, const std::vector<MoviList>& movi,
            const std::vector<bool>& which, std::vector<StreamIndex>& streams) {
    if (std::find(which.begin(), which.end(), true) == which.end())
        return;
    std::vector<StreamIndex> scanned(streams.size());
    scanMovi(source, movi, 0, scanned);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (which[i])
            streams[i] = mergeScanned(std::move(scanned[i]), streams[i]);
    }
}

// Builds the index of every stream: 'idx1' for a single-segment file, the OpenDML indexes for a
// file with more segments or without 'idx1' (continued by a scan past their last entry, for a
// file whose later segments were never indexed), and a scan when neither gives anything.
std::vector<StreamIndex> buildIndex(const riff::ByteSource& source, const ParsedFile& file) {
    std::vector<StreamIndex> streams(file.streams.size());
    if (file.movi.empty())
        return streams;
    const bool hasSuperIndex =
        std::any_of(file.streams.begin(), file.streams.end(),
                    [](const ParsedStream& s) { return !s.superIndex.empty(); });
    if (file.idx1 && (file.movi.size() == 1 || !hasSuperIndex) &&
        readIdx1(source, *file.idx1, file.movi.front(), streams)) {
        // An 'idx1' cut short lists only the first chunks; a scan finds the others.
        if (file.idx1->dataEnd() > source.size())
            rescan(source, file.movi, std::vector<bool>(streams.size(), true), streams);
        return streams;
    }
    streams.assign(file.streams.size(), {});
    if (hasSuperIndex) {
        std::vector<bool> incomplete(streams.size());
        for (std::size_t i = 0; i < streams.size(); ++i)
            incomplete[i] = !readOpenDmlIndex(source, file.streams[i].superIndex, streams[i]);
        if (anyEntries(streams)) {
            const std::uint64_t end = indexedEnd(streams);
            if (end < file.movi.back().end)
                scanMovi(source, file.movi, end, streams);
            // Streams that the OpenDML indexes leave empty take what a scan finds for them;
            // streams with a standard index that could not be read take it too, keeping the
            // key-frame flags of the indexes that could.
            for (std::size_t i = 0; i < streams.size(); ++i)
                incomplete[i] = incomplete[i] || streams[i].entries.empty();
            rescan(source, file.movi, incomplete, streams);
            return streams;
        }
        streams.assign(file.streams.size(), {});
    }
    scanMovi(source, file.movi, 0, streams);
    return streams;
}

AVIFILEINFO fileInfo(const MainHeader& main,
                     const std::vector<std::shared_ptr<const StreamData>>& streams) {
    AVIFILEINFO info{};
    info.dwMaxBytesPerSec = main.maxBytesPerSec;
    info.dwFlags =
        main.flags & (AVIFILEINFO_HASINDEX | AVIFILEINFO_MUSTUSEINDEX | AVIFILEINFO_ISINTERLEAVED |
                      AVIFILEINFO_WASCAPTUREFILE | AVIFILEINFO_COPYRIGHTED);
    info.dwCaps = AVIFILECAPS_CANREAD;
    info.dwStreams = static_cast<DWORD>(streams.size());
    info.dwSuggestedBufferSize = main.suggestedBufferSize;
    info.dwWidth = main.width;
    info.dwHeight = main.height;
    info.dwScale = main.microSecPerFrame;
    info.dwRate = 1000000;
    const auto video = std::find_if(streams.begin(), streams.end(), [](const auto& s) {
        return s->info.fccType == streamtypeVIDEO;
    });
    if (video != streams.end()) {
        const AVISTREAMINFO& v = (*video)->info;
        if (info.dwWidth == 0 || info.dwHeight == 0) {
            info.dwWidth = static_cast<DWORD>(std::max(0, v.rcFrame.right - v.rcFrame.left));
            info.dwHeight = static_cast<DWORD>(std::max(0, v.rcFrame.bottom - v.rcFrame.top));
        }
        if (info.dwScale == 0) {
            info.dwScale = v.dwScale;
            info.dwRate = v.dwRate;
        }
    }
    if (info.dwScale == 0 && !streams.empty()) {
        info.dwScale = streams.front()->info.dwScale;
        info.dwRate = streams.front()->info.dwRate;
    }
    // The file lasts as long as its longest stream, counted in the file's own time units (to the
    // nearest unit: the main header's frame duration is rounded to microseconds).
    for (const auto& s : streams) {
        const AVISTREAMINFO& si = s->info;
        if (info.dwScale == 0 || si.dwRate == 0)
            continue;
        const unsigned __int128 num =
            static_cast<unsigned __int128>(si.dwLength) * si.dwScale * info.dwRate;
        const unsigned __int128 den = static_cast<unsigned __int128>(si.dwRate) * info.dwScale;
        const unsigned __int128 length = (num + den / 2) / den;
        info.dwLength = std::max<DWORD>(
            info.dwLength, static_cast<DWORD>(std::min<unsigned __int128>(length, 0x7FFFFFFF)));
    }
    std::strncpy(info.szFileType, "AVI File", sizeof info.szFileType - 1);
    return info;
}

} // namespace

HRESULT openAvi(std::shared_ptr<const riff::ByteSource> source,
                std::shared_ptr<const FileData>& file) {
    file.reset();
    ParsedFile parsed;
    if (!AviParser(*source).parse(parsed))
        return AVIERR_BADFORMAT;
    std::vector<StreamIndex> indexes = buildIndex(*source, parsed);
    auto data = std::make_shared<FileData>();
    for (std::size_t i = 0; i < parsed.streams.size(); ++i) {
        ParsedStream& p = parsed.streams[i];
        // A stream list without its header keeps its number (chunk ids count it) but is not shown.
        if (!p.header)
            continue;
        StreamDescription d{*p.header, std::move(p.format), std::move(p.name),
                            std::move(indexes[i]), parsed.main.microSecPerFrame};
        data->streams.push_back(describeStream(source, std::move(d)));
    }
    data->info = fileInfo(parsed.main, data->streams);
    file = std::move(data);
    return AVIERR_OK;
}

} // namespace vfw
