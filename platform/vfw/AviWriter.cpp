#include "platform/vfw/AviWriter.h"

#include "platform/vfw/AviHeaders.h"

#include <algorithm>
#include <cstring>

namespace vfw {
namespace {

constexpr FOURCC fccAVI = mmioFOURCC('A', 'V', 'I', ' ');
constexpr FOURCC fccHdrl = mmioFOURCC('h', 'd', 'r', 'l');
constexpr FOURCC fccStrl = mmioFOURCC('s', 't', 'r', 'l');
constexpr FOURCC fccMovi = mmioFOURCC('m', 'o', 'v', 'i');
constexpr FOURCC fccAvih = mmioFOURCC('a', 'v', 'i', 'h');
constexpr FOURCC fccStrh = mmioFOURCC('s', 't', 'r', 'h');
constexpr FOURCC fccStrf = mmioFOURCC('s', 't', 'r', 'f');
constexpr FOURCC fccStrn = mmioFOURCC('s', 't', 'r', 'n');
constexpr FOURCC fccIdx1 = mmioFOURCC('i', 'd', 'x', '1');
constexpr std::size_t maxStreams = 100;
// Room left after the headers, so that formats may still grow a little once data is written.
constexpr std::uint64_t headerSlack = 1024;
constexpr std::uint64_t maxFileSize = 0x80000000ull;

void chunk(riff::ByteWriter& w, FOURCC id, const void* data, std::size_t size) {
    w.u32(id);
    w.u32(static_cast<std::uint32_t>(size));
    w.bytes(data, size);
    if (size & 1)
        w.zeros(1);
}

} // namespace

AviWriter::~AviWriter() {
    // Completing the file on the last release. Every chunk was written (and its failure
    // reported) by the call that wrote it; what is left here is the index and the sizes.
    if (!m_laidOut && !layOut())
        return;
    if (m_out->size() > m_moviEnd)
        m_out->truncate(m_moviEnd);
    riff::ByteWriter tail;
    tail.u32(fccIdx1);
    tail.u32(static_cast<std::uint32_t>(m_index.size()));
    m_out->append(tail.data().data(), tail.size());
    m_out->append(m_index.data().data(), m_index.size());
    riff::ByteWriter sizes;
    sizes.u32(static_cast<std::uint32_t>(m_out->size() - 8));
    sizes.u32(static_cast<std::uint32_t>(m_moviEnd - m_moviAt - 8));
    m_out->writeAt(4, sizes.data().data(), 4);
    m_out->writeAt(m_moviAt + 4, sizes.data().data() + 4, 4);
    writeHeaderList();
}

HRESULT AviWriter::canAddStream(const AVISTREAMINFO&) const {
    return m_laidOut || m_streams.size() >= maxStreams ? AVIERR_UNSUPPORTED : AVIERR_OK;
}

HRESULT AviWriter::canSetFormat(std::size_t stream, std::span<const std::uint8_t> format) const {
    if (!m_laidOut)
        return AVIERR_OK;
    const std::vector<std::uint8_t>& old = m_streams[stream].format;
    return std::equal(format.begin(), format.end(), old.begin(), old.end()) ? AVIERR_OK
                                                                            : AVIERR_UNSUPPORTED;
}

HRESULT AviWriter::writeChunk(std::size_t stream, std::span<const std::uint8_t> data, DWORD flags) {
    if (!m_laidOut && !layOut())
        return AVIERR_FILEWRITE;
    const std::uint64_t padded = data.size() + (data.size() & 1);
    if (m_moviEnd + 8 + padded + m_index.size() + 16 + 8 > maxFileSize)
        return AVIERR_FILEWRITE;
    riff::ByteWriter header;
    const FOURCC id = chunkId(stream);
    header.u32(id);
    header.u32(static_cast<std::uint32_t>(data.size()));
    const bool written = m_out->append(header.data().data(), header.size()) &&
                         m_out->append(data.data(), data.size()) &&
                         ((data.size() & 1) == 0 || m_out->appendZeros(1));
    if (!written) {
        m_out->truncate(m_moviEnd);
        return AVIERR_FILEWRITE;
    }
    m_index.u32(id);
    m_index.u32(flags & AVIIF_KEYFRAME);
    m_index.u32(static_cast<std::uint32_t>(m_moviEnd - (m_moviAt + 8)));
    m_index.u32(static_cast<std::uint32_t>(data.size()));
    m_moviEnd = m_out->size();
    return AVIERR_OK;
}

FOURCC AviWriter::chunkId(std::size_t stream) const {
    const WrittenStream& s = m_streams[stream];
    const char tens = static_cast<char>('0' + stream / 10);
    const char ones = static_cast<char>('0' + stream % 10);
    if (s.info.fccType == streamtypeAUDIO)
        return mmioFOURCC(tens, ones, 'w', 'b');
    if (s.info.fccType == streamtypeTEXT)
        return mmioFOURCC(tens, ones, 't', 'x');
    BITMAPINFOHEADER bi{};
    std::memcpy(&bi, s.format.data(), std::min(s.format.size(), sizeof bi));
    const bool uncompressed = s.format.size() >= sizeof bi && bi.biCompression == BI_RGB;
    return mmioFOURCC(tens, ones, 'd', uncompressed ? 'b' : 'c');
}

riff::ByteWriter AviWriter::headerList() const {
    MainHeader main;
    main.flags = avifHasIndex;
    main.streams = static_cast<DWORD>(m_streams.size());
    bool videoSeen = false;
    for (const WrittenStream& s : m_streams) {
        main.suggestedBufferSize = std::max(main.suggestedBufferSize, s.info.dwSuggestedBufferSize);
        if (s.info.fccType == streamtypeVIDEO && !videoSeen) {
            videoSeen = true;
            if (s.info.dwRate != 0)
                main.microSecPerFrame = static_cast<DWORD>(
                    (std::uint64_t{s.info.dwScale} * 1000000 + s.info.dwRate / 2) / s.info.dwRate);
            main.totalFrames = s.info.dwLength;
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
    for (const WrittenStream& s : m_streams) {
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
        w.patch32(list + 4, static_cast<std::uint32_t>(w.size() - list - 8));
    }
    w.patch32(4, static_cast<std::uint32_t>(w.size() - 8));
    return w;
}

bool AviWriter::layOut() {
    m_laidOut = true;
    const std::uint64_t headerEnd = 12 + headerList().size();
    m_moviAt = (headerEnd + 8 + headerSlack + 511) / 512 * 512;
    riff::ByteWriter w;
    w.u32(riff::fccRIFF);
    w.u32(0);
    w.u32(fccAVI);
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
    riff::ByteWriter w = headerList();
    const std::uint64_t junkAt = 12 + w.size();
    if (junkAt + 8 > m_moviAt)
        return false;
    w.u32(riff::fccJUNK);
    w.u32(static_cast<std::uint32_t>(m_moviAt - junkAt - 8));
    w.zeros(static_cast<std::size_t>(m_moviAt - junkAt - 8));
    return m_out->writeAt(12, w.data().data(), w.size());
}

} // namespace vfw
