// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the file tests: temporary folders, whole files as bytes, RIFF files built chunk by
// chunk, and handles that release themselves.
#pragma once

#include "platform/vfw/avifile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vfwtest {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    std::string path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

Bytes readBytes(const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);

// Builds RIFF structures: each call returns the bytes of one chunk or list, to nest in others.
struct Riff {
    static Bytes chunk(const char* id, const Bytes& data);
    static Bytes list(const char* type, const std::vector<Bytes>& chunks, const char* id = "LIST");
    static Bytes u16(std::uint16_t v);
    static Bytes u32(std::uint32_t v);
    static Bytes u64(std::uint64_t v);
    static Bytes cat(const std::vector<Bytes>& parts);
};

// An 'avih' chunk, a 'strh' chunk, a BITMAPINFOHEADER and a PCM WAVEFORMATEX, with the fields
// the tests vary.
Bytes mainHeader(std::uint32_t microSecPerFrame, std::uint32_t frames, std::uint32_t streams,
                 std::uint32_t width, std::uint32_t height);
Bytes streamHeader(const char* type, std::uint32_t scale, std::uint32_t rate, std::uint32_t length,
                   std::uint32_t sampleSize = 0);
Bytes bitmapInfo(std::int32_t width, std::int32_t height, std::uint16_t bits,
                 std::uint32_t compression = 0, std::uint32_t colours = 0);
Bytes pcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

// Replaces every occurrence of the four characters `from` by `to` in the file's bytes, e.g. to
// hide an index as 'JUNK'.
Bytes renamed(Bytes bytes, const char* from, const char* to);

// The first `size` bytes of the file (all of it when it is shorter): a file cut short.
Bytes cut(Bytes bytes, std::size_t size);

// The position of the first occurrence of `fourcc`, or npos.
std::size_t find(const Bytes& bytes, const char* fourcc);

// An open file and its streams, released on destruction.
class OpenFile {
public:
    explicit OpenFile(const std::string& path, UINT mode = OF_READ);
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    HRESULT result() const { return m_result; }
    PAVIFILE file() const { return m_file; }
    // The `index`th stream of `type`, held until destruction; null when there is none.
    PAVISTREAM stream(DWORD type, LONG index = 0);
    AVIFILEINFO info() const;

private:
    PAVIFILE m_file = nullptr;
    HRESULT m_result;
    std::vector<PAVISTREAM> m_streams;
};

AVISTREAMINFO streamInfo(PAVISTREAM stream);
// What AVIFileCreateStream is given for a new stream of `type`: `rate` samples a second, each
// `sampleSize` bytes (0: chunks of any size, as video has them).
AVISTREAMINFO newStreamInfo(DWORD type, DWORD rate, DWORD sampleSize = 0);
std::vector<std::uint8_t> readFormat(PAVISTREAM stream, LONG pos = 0);
// Sample `pos` of a stream whose samples are chunks (video); empty on failure.
Bytes readChunk(PAVISTREAM stream, LONG pos);
// All of a fixed-size-sample stream's bytes.
Bytes readAllSamples(PAVISTREAM stream);

// The Adler-32 checksum as FFmpeg's framecrc output gives it (both sums start at 0).
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

// A small uncompressed AVI file (4x2 pixels, 24 bits) built byte by byte: frame k is `sizes[k]`
// bytes of the value k + 1, chunks '00db', with an 'idx1' whose offsets count from 'movi' (or
// from the file's start).
struct AviLayout {
    std::vector<std::uint32_t> sizes = {24, 24, 24, 24, 24};
    std::vector<bool> keys; // key-frame flags in 'idx1'; empty: every frame is a key frame
    bool idx1 = true;
    bool absoluteOffsets = false;
    std::uint32_t scale = 1;
    std::uint32_t rate = 10;
    std::uint32_t microSecPerFrame = 100000;
    std::vector<Bytes> extraStreamLists; // more 'strl' lists after the video stream's
    std::vector<Bytes> extraMoviChunks;  // more chunks at the end of 'movi' (not indexed)
};
Bytes buildAvi(const AviLayout& layout);
Bytes frameBytes(std::size_t k, std::uint32_t size);

// A small OpenDML file built byte by byte: a RIFF 'AVI ' segment and 'AVIX' segments, each with its
// own 'movi' and 'ix00' standard index, found through the stream's 'indx' super index. Frame k is
// `openDmlFrameSize` bytes of the value k + 1 (4x2 pixels, 24 bits); frame 1 is marked as not a
// key frame.
constexpr std::uint32_t openDmlFrameSize = 24;
struct OpenDmlSpec {
    std::vector<std::uint32_t> segments = {3, 2}; // frames in each RIFF segment
    std::size_t indexedSegments = 2;              // how many 'ix00' the super index lists
    bool idx1 = true;                             // an 'idx1' for the first segment
};
Bytes buildOpenDml(const OpenDmlSpec& layout);

} // namespace vfwtest
