// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/vfw/files/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vfwtest {

// Builds AVI and OpenDML files in memory, moves whole files to and from disk, and reads streams
// back through the AVIFile calls. The Riff functions nest: each returns finished bytes, so a size
// field is right only because the inner parts are built before the chunk around them. buildAvi and
// buildOpenDml put the header helpers and frameBytes together this way, counting file positions as
// they go to fill in the indexes. OpenFile owns the file handle and the streams it hands out,
// while the read functions only borrow a stream and return empty bytes on failure.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stillpick-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so the real name is known, and kept,
    // only after it succeeds.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {
Bytes fourcc(const char* id) {
    // Takes exactly four characters and no terminator, so shorter names need padding with spaces,
    // as in "AVI ".
    return Bytes(id, id + 4);
}
} // namespace

Bytes Riff::u16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

Bytes Riff::u32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

Bytes Riff::u64(std::uint64_t v) {
    // The low half goes first, so the whole number is little-endian: 0x0000000100000002 gives 02
    // 00 00 00 01 00 00 00.
    return cat({u32(static_cast<std::uint32_t>(v)), u32(static_cast<std::uint32_t>(v >> 32))});
}

Bytes Riff::cat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Riff::chunk(const char* id, const Bytes& data) {
    // The size field counts the data alone, without the eight header bytes or the padding: 5 bytes
    // of data give a size of 5 but a chunk of 14 bytes.
    Bytes out = cat({fourcc(id), u32(static_cast<std::uint32_t>(data.size())), data});
    if (data.size() & 1)
        out.push_back(0);
    return out;
}

Bytes Riff::list(const char* type, const std::vector<Bytes>& chunks, const char* id) {
    // The type is part of the data and counts in the size: a 'movi' list with one 24-byte frame
    // has size 4 + 32 = 36.
    return chunk(id, cat({fourcc(type), cat(chunks)}));
}

Bytes mainHeader(std::uint32_t microSecPerFrame, std::uint32_t frames, std::uint32_t streams,
                 std::uint32_t width, std::uint32_t height) {
    // The fields add up to 56 bytes. The flags are 0x10 in every file, also when the caller leaves
    // 'idx1' out.
    return Riff::chunk(
        "avih", Riff::cat({Riff::u32(microSecPerFrame), Riff::u32(0), Riff::u32(0), Riff::u32(0x10),
                           Riff::u32(frames), Riff::u32(0), Riff::u32(streams), Riff::u32(0),
                           Riff::u32(width), Riff::u32(height), Bytes(16, 0)}));
}

Bytes streamHeader(const char* type, std::uint32_t scale, std::uint32_t rate, std::uint32_t length,
                   std::uint32_t sampleSize) {
    // Also 56 bytes. Samples a second are rate / scale, so 10 and 1 mean ten frames a second.
    return Riff::chunk(
        "strh", Riff::cat({fourcc(type), Bytes(4, 0), Riff::u32(0), Riff::u32(0), Riff::u32(0),
                           Riff::u32(scale), Riff::u32(rate), Riff::u32(0), Riff::u32(length),
                           Riff::u32(0), Riff::u32(0), Riff::u32(sampleSize), Bytes(8, 0)}));
}

Bytes bitmapInfo(std::int32_t width, std::int32_t height, std::uint16_t bits,
                 std::uint32_t compression, std::uint32_t colours) {
    // The casts keep the bit pattern of negative sizes: a height of -2 is stored as FE FF FF FF.
    return Riff::cat({Riff::u32(40), Riff::u32(static_cast<std::uint32_t>(width)),
                      Riff::u32(static_cast<std::uint32_t>(height)), Riff::u16(1), Riff::u16(bits),
                      Riff::u32(compression), Riff::u32(0), Riff::u32(0), Riff::u32(0),
                      Riff::u32(colours), Riff::u32(0)});
}

Bytes pcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    // Bytes for one sample of all channels: 2 channels of 16 bits give 4, and at 8000 Hz 32000
    // bytes a second.
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    return Riff::cat({Riff::u16(1), Riff::u16(channels), Riff::u32(rate), Riff::u32(rate * block),
                      Riff::u16(block), Riff::u16(bits), Riff::u16(0)});
}

Bytes cut(Bytes bytes, std::size_t size) {
    // The minimum keeps resize from growing a short file with zeros.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

Bytes renamed(Bytes bytes, const char* from, const char* to) {
    // Looks at every byte position, not just at chunk starts, so equal bytes inside frame data are
    // replaced too. Writing i + 4 on the left avoids the wrap that size() - 4 would have for fewer
    // than four bytes.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], from, 4) == 0)
            std::memcpy(&bytes[i], to, 4);
    return bytes;
}

std::size_t find(const Bytes& bytes, const char* id) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], id, 4) == 0)
            return i;
    return std::string::npos;
}

// m_file is declared before m_result, so its null initializer runs before AVIFileOpen stores the
// handle. In the other order it would wipe the handle out.
OpenFile::OpenFile(const std::string& path, UINT mode)
    : m_result(AVIFileOpen(&m_file, path.c_str(), mode, nullptr)) {}

OpenFile::~OpenFile() {
    for (PAVISTREAM s : m_streams)
        AVIStreamRelease(s);
    if (m_file)
        AVIFileRelease(m_file);
}

PAVISTREAM OpenFile::stream(DWORD type, LONG index) {
    PAVISTREAM s = nullptr;
    if (AVIFileGetStream(m_file, &s, type, index) != AVIERR_OK)
        return nullptr;
    // Each successful call adds an entry, also for a stream already asked for, and the destructor
    // releases each entry once. Callers must not release the result themselves.
    m_streams.push_back(s);
    return s;
}

AVIFILEINFO OpenFile::info() const {
    AVIFILEINFO info{};
    AVIFileInfo(m_file, &info, sizeof info);
    return info;
}

AVISTREAMINFO streamInfo(PAVISTREAM stream) {
    AVISTREAMINFO info{};
    AVIStreamInfo(stream, &info, sizeof info);
    return info;
}

AVISTREAMINFO newStreamInfo(DWORD type, DWORD rate, DWORD sampleSize) {
    AVISTREAMINFO info{};
    info.fccType = type;
    info.dwScale = 1;
    info.dwRate = rate;
    info.dwSampleSize = sampleSize;
    return info;
}

std::vector<std::uint8_t> readFormat(PAVISTREAM stream, LONG pos) {
    LONG size = 0;
    // Called with no buffer first, to learn the size; the second call takes that size as the room
    // it has.
    if (AVIStreamReadFormat(stream, pos, nullptr, &size) != AVIERR_OK || size <= 0)
        return {};
    Bytes format(static_cast<std::size_t>(size));
    if (AVIStreamReadFormat(stream, pos, format.data(), &size) != AVIERR_OK)
        return {};
    return format;
}

Bytes readChunk(PAVISTREAM stream, LONG pos) {
    LONG bytes = 0;
    LONG samples = 0;
    // The null buffer asks only for the sample's byte count. A chunk of zero bytes and a failure
    // both come back empty.
    if (AVIStreamRead(stream, pos, 1, nullptr, 0, &bytes, &samples) != AVIERR_OK)
        return {};
    Bytes data(static_cast<std::size_t>(bytes));
    if (AVIStreamRead(stream, pos, 1, data.data(), bytes, &bytes, &samples) != AVIERR_OK)
        return {};
    return data;
}

Bytes readAllSamples(PAVISTREAM stream) {
    const LONG length = AVIStreamLength(stream);
    LONG bytes = 0;
    LONG samples = 0;
    if (length <= 0 || AVIStreamRead(stream, 0, length, nullptr, 0, &bytes, &samples) != AVIERR_OK)
        return {};
    Bytes data(static_cast<std::size_t>(bytes));
    if (AVIStreamRead(stream, 0, length, data.data(), bytes, &bytes, &samples) != AVIERR_OK)
        return {};
    // The second read reports what it really delivered, so any unfilled tail is dropped.
    data.resize(static_cast<std::size_t>(bytes));
    return data;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t size) {
    // Started at 0, as FFmpeg's framecrc computes it.
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Reducing at every step keeps both sums below 65536, so they fit the two halves of the
        // result. The bytes 1, 2 give a = 3 and b = 4, hence 0x00040003.
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

} // namespace vfwtest

namespace vfwtest {

Bytes frameBytes(std::size_t k, std::uint32_t size) {
    // The value wraps at a byte: frame 255 is filled with 0 and frame 256 with 1 again.
    return Bytes(size, static_cast<std::uint8_t>(k + 1));
}

Bytes buildAvi(const AviLayout& layout) {
    const auto frames = static_cast<std::uint32_t>(layout.sizes.size());
    const Bytes hdrl = Riff::list(
        "hdrl",
        {Riff::cat({mainHeader(layout.microSecPerFrame, frames, 1, 4, 2),
                    Riff::list("strl", {streamHeader("vids", layout.scale, layout.rate, frames),
                                        Riff::chunk("strf", bitmapInfo(4, 2, 24))})}),
         Riff::cat(layout.extraStreamLists)});
    std::vector<Bytes> chunks;
    Bytes index;
    // Counts 12 bytes of RIFF header, then 'hdrl', then the id and size of the 'movi' list. With
    // no extra stream lists 'hdrl' takes 200 bytes, so 'movi' sits at 220 and the first frame's
    // chunk at 224.
    const std::size_t moviType = 12 + hdrl.size() + 8; // where 'movi' sits
    std::size_t at = 4;                                // chunk offset counted from 'movi'
    for (std::size_t k = 0; k < layout.sizes.size(); ++k) {
        chunks.push_back(Riff::chunk("00db", frameBytes(k, layout.sizes[k])));
        const auto offset = static_cast<std::uint32_t>(layout.absoluteOffsets ? moviType + at : at);
        // Frames beyond the end of `keys` count as key frames. The size entered is the frame's
        // own, without padding.
        index = Riff::cat({index, Bytes{'0', '0', 'd', 'b'},
                           Riff::u32(k < layout.keys.size() && !layout.keys[k] ? 0 : 0x10),
                           Riff::u32(offset), Riff::u32(layout.sizes[k])});
        // Adds the whole chunk with header and padding: frames of 24 bytes start at 4, 36, 68,
        // while a 5-byte frame moves the next one on by 14.
        at += chunks.back().size();
    }
    for (const Bytes& c : layout.extraMoviChunks)
        chunks.push_back(c);
    Bytes body = Riff::cat({hdrl, Riff::list("movi", chunks)});
    if (layout.idx1)
        body = Riff::cat({body, Riff::chunk("idx1", index)});
    return Riff::list("AVI ", {body}, "RIFF");
}

namespace {

constexpr std::uint32_t frameSize = openDmlFrameSize;

// `dataOffsets` are file positions of the frames' data, past the chunk headers, and are stored as
// 32-bit distances from `base`. `firstFrame` turns j into a number counted over the whole file,
// since only frame 1 gets the high bit in its size that marks it as not a key frame.
Bytes standardIndex(std::uint64_t base, const std::vector<std::uint64_t>& dataOffsets,
                    std::size_t firstFrame) {
    Bytes entries;
    for (std::size_t j = 0; j < dataOffsets.size(); ++j) {
        const bool key = firstFrame + j != 1;
        entries = Riff::cat({entries, Riff::u32(static_cast<std::uint32_t>(dataOffsets[j] - base)),
                             Riff::u32(frameSize | (key ? 0 : 0x80000000u))});
    }
    return Riff::chunk(
        "ix00", Riff::cat({Riff::u16(2), Bytes{0, 1},
                           Riff::u32(static_cast<std::uint32_t>(dataOffsets.size())),
                           Bytes{'0', '0', 'd', 'b'}, Riff::u64(base), Riff::u32(0), entries}));
}

// Lays the file out once with the given positions of the 'ix00' chunks, and reports where they
// ended up: the second pass puts the real positions into the super index.
Bytes layOut(const OpenDmlSpec& layout, std::vector<std::uint64_t>& ixOffsets) {
    // Needs at least one segment, and `indexedSegments` no larger than the number of segments,
    // because both index into `segments` below.
    std::uint32_t total = 0;
    for (std::uint32_t n : layout.segments)
        total += n;
    Bytes super = Riff::cat({Riff::u16(4), Bytes{0, 0},
                             Riff::u32(static_cast<std::uint32_t>(layout.indexedSegments)),
                             Bytes{'0', '0', 'd', 'b'}, Bytes(12, 0)});
    // Unknown positions are written as 0 in the same eight bytes, so the header is equally long in
    // both passes and the positions found in the first hold in the second. An 'ix00' chunk takes
    // 32 bytes plus 8 for each frame: 56 for three.
    for (std::size_t i = 0; i < layout.indexedSegments; ++i)
        super = Riff::cat({super, Riff::u64(i < ixOffsets.size() ? ixOffsets[i] : 0),
                           Riff::u32(32 + 8 * layout.segments[i]), Riff::u32(layout.segments[i])});
    const Bytes hdrl = Riff::list(
        "hdrl",
        {mainHeader(100000, layout.segments[0], 1, 4, 2),
         Riff::list("strl",
                    {streamHeader("vids", 1, 10, total), Riff::chunk("strf", bitmapInfo(4, 2, 24)),
                     Riff::chunk("indx", super)}),
         Riff::list("odml", {Riff::chunk("dmlh", Riff::cat({Riff::u32(total), Bytes(244, 0)}))})});
    Bytes file;
    std::vector<std::uint64_t> foundIx;
    std::size_t frame = 0;
    for (std::size_t s = 0; s < layout.segments.size(); ++s) {
        const std::uint64_t riffAt = file.size();
        // Where the 'LIST' id of 'movi' starts, not the word 'movi' itself, which is 8 bytes
        // further on. Only the first segment has 'hdrl' in front of it.
        const std::uint64_t moviAt = riffAt + 12 + (s == 0 ? hdrl.size() : 0);
        std::vector<Bytes> chunks;
        std::vector<std::uint64_t> data;
        Bytes idx1;
        std::uint64_t at = moviAt + 12;
        for (std::uint32_t j = 0; j < layout.segments[s]; ++j, ++frame) {
            chunks.push_back(Riff::chunk("00db", frameBytes(frame, frameSize)));
            data.push_back(at + 8);
            // Offsets here count from 'movi' to the chunk header, so the first is 4, whereas in
            // 'ix00' the same frame is at 20: from 'LIST' to the data.
            idx1 = Riff::cat({idx1, Bytes{'0', '0', 'd', 'b'}, Riff::u32(frame == 1 ? 0 : 0x10),
                              Riff::u32(static_cast<std::uint32_t>(at - (moviAt + 8))),
                              Riff::u32(frameSize)});
            at += chunks.back().size();
        }
        foundIx.push_back(at);
        // `frame` has already run past this segment, so its count is taken off again: for segments
        // of 3 and 2 the second starts at 5 - 2 = 3.
        chunks.push_back(standardIndex(moviAt, data, frame - layout.segments[s]));
        std::vector<Bytes> body;
        if (s == 0)
            body.push_back(hdrl);
        body.push_back(Riff::list("movi", chunks));
        if (s == 0 && layout.idx1)
            body.push_back(Riff::chunk("idx1", idx1));
        file = Riff::cat({file, Riff::list(s == 0 ? "AVI " : "AVIX", body, "RIFF")});
    }
    ixOffsets = foundIx;
    return file;
}

} // namespace

Bytes buildOpenDml(const OpenDmlSpec& layout) {
    std::vector<std::uint64_t> ixOffsets;
    // This pass is run only for the 'ix00' positions it leaves in `ixOffsets`; its bytes are
    // dropped.
    layOut(layout, ixOffsets);
    return layOut(layout, ixOffsets);
}

} // namespace vfwtest
