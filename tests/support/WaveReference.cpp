// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WaveReference.h"

#include "tests/support/Process.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace testsupport {
namespace {

// Walks the chunks of a RIFF/WAVE file by hand to find its format, sample count and sound data,
// and compares or extracts that data; FFmpeg and ffprobe supply the counterparts to compare with.
// waveLayout comes first: waveData and sameWaveData take the data's offset and size from it and
// check them against the file size before they read. Sizes are assembled byte by byte from
// little-endian order, so the bytes 10 00 00 00 (hex) give 16 on any host.
std::uint32_t le32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

} // namespace

// A file that cannot be opened or lacks the RIFF and WAVE marks returns early, with the fields not
// yet reached at their defaults. The RIFF size is reported as stored and not held against the
// file.
WaveLayout waveLayout(const std::string& path) {
    WaveLayout layout;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return layout;
    layout.fileSize = static_cast<std::uint64_t>(in.tellg());
    in.seekg(0);
    char header[12];
    if (!in.read(header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return layout;
    layout.riffSize = le32(header + 4);
    std::uint64_t at = 12;
    bool inside = true;
    while (at + 8 <= layout.fileSize) {
        char chunk[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(chunk, sizeof chunk))
            break;
        const std::uint32_t size = le32(chunk + 4);
        const std::uint64_t body = at + 8;
        // Once one chunk runs past the end of the file this stays false. The sum is made in 64
        // bits, so a stored size near 4 GiB cannot wrap round and seem to fit.
        inside = inside && body + size <= layout.fileSize;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && inside) {
            // The size is known to lie within the file here, which bounds the allocation.
            layout.format.resize(size);
            in.read(reinterpret_cast<char*>(layout.format.data()), size);
        } else if (std::memcmp(chunk, "fact", 4) == 0 && inside && size >= 4) {
            char count[4];
            if (in.read(count, sizeof count))
                layout.factSamples = le32(count);
        } else if (std::memcmp(chunk, "data", 4) == 0 && !layout.hasData) {
            // Only the first data chunk counts, and it is recorded even when it runs past the end;
            // callers have to compare its end with the file size.
            layout.hasData = true;
            layout.dataOffset = body;
            layout.dataSize = size;
        }
        // Chunks start at even distances, so an odd size is followed by a pad byte: a 5-byte chunk
        // at 12 has its body at 20 and the next chunk at 26.
        at = body + size + (size & 1);
    }
    layout.wave = inside;
    return layout;
}

std::vector<std::uint8_t> waveData(const std::string& path) {
    const WaveLayout layout = waveLayout(path);
    if (!layout.hasData || layout.dataOffset + layout.dataSize > layout.fileSize)
        return {};
    std::vector<std::uint8_t> data(layout.dataSize);
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(layout.dataOffset));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A short read sets the stream's fail state, so the result is all of the data or none.
    return in ? data : std::vector<std::uint8_t>{};
}

// Only the sound bytes have to match; headers and other chunks may differ. Two empty data chunks
// count as the same.
bool sameWaveData(const std::string& a, const std::string& b) {
    const WaveLayout la = waveLayout(a);
    const WaveLayout lb = waveLayout(b);
    if (!la.hasData || !lb.hasData || la.dataSize != lb.dataSize ||
        la.dataOffset + la.dataSize > la.fileSize || lb.dataOffset + lb.dataSize > lb.fileSize)
        return false;
    std::ifstream ia(a, std::ios::binary);
    std::ifstream ib(b, std::ios::binary);
    ia.seekg(static_cast<std::streamoff>(la.dataOffset));
    ib.seekg(static_cast<std::streamoff>(lb.dataOffset));
    std::vector<char> pa(1 << 20);
    std::vector<char> pb(pa.size());
    // Compares in blocks of at most 1 MiB, so that long recordings need not fit in memory: 2.5 MiB
    // take three passes, the last of half a block.
    for (std::uint64_t left = la.dataSize; left > 0;) {
        const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(left, pa.size()));
        if (!ia.read(pa.data(), n) || !ib.read(pb.data(), n) ||
            std::memcmp(pa.data(), pb.data(), static_cast<std::size_t>(n)) != 0)
            return false;
        left -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// Without -y FFmpeg would refuse to replace an existing output file, as -nostdin leaves it nobody
// to ask.
bool ffmpegCopyAudio(const std::string& movie, const std::string& out) {
    return runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-y", "-i", movie, "-vn",
                       "-c:a", "copy", out})
               .exitCode == 0;
}

// No rate or channel count is given, so the samples keep those of the stream.
std::vector<std::uint8_t> ffmpegDecodedSound(const std::string& path) {
    const auto result = runProcess({STILLPICK_FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map",
                                    "0:a:0", "-f", "s16le", "-"});
    if (result.exitCode != 0)
        return {};
    return {result.output.begin(), result.output.end()};
}

std::string ffprobeWarnings(const std::string& path) {
    // ffprobe speaks on standard error; the shell only joins it to the captured output.
    const auto result =
        runProcess({"sh", "-c", "exec \"$0\" -v warning \"$1\" 2>&1", STILLPICK_FFPROBE, path});
    if (result.exitCode != 0)
        return "ffprobe failed: " + result.output;
    return result.output;
}

} // namespace testsupport
