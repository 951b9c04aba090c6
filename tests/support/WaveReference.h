// SPDX-License-Identifier: GPL-3.0-or-later
// Wave files as FFmpeg's command-line tools write and read them: the reference our wave export is
// compared with, and a reader of a wave file's chunks that looks at the file, not at our code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The chunks of a RIFF WAVE file that a player relies on.
struct WaveLayout {
    bool wave = false; // "RIFF" ... "WAVE", every chunk inside the file
    std::uint64_t fileSize = 0;
    std::uint32_t riffSize = 0;               // the RIFF chunk's own size field
    std::vector<std::uint8_t> format;         // the 'fmt ' chunk's bytes
    std::optional<std::uint32_t> factSamples; // the 'fact' chunk's count of samples, if any
    bool hasData = false;
    std::uint64_t dataOffset = 0; // where the 'data' chunk's bytes start
    std::uint32_t dataSize = 0;
};

// Walks the chunks of `path` (reading only their headers and 'fmt ').
WaveLayout waveLayout(const std::string& path);

// The bytes of the 'data' chunk of `path`; empty when there is none.
std::vector<std::uint8_t> waveData(const std::string& path);

// Whether the 'data' chunks of two wave files hold the same bytes, compared a piece at a time so
// that long tracks need little memory.
bool sameWaveData(const std::string& a, const std::string& b);

// `ffmpeg -i movie -vn -c:a copy out`: the first audio stream copied into `out` (a .wav name);
// true when FFmpeg succeeded.
bool ffmpegCopyAudio(const std::string& movie, const std::string& out);

// The first audio stream of `path` as FFmpeg decodes it, as signed 16-bit samples at its own rate
// and channels; empty when FFmpeg fails.
std::vector<std::uint8_t> ffmpegDecodedSound(const std::string& path);

// Everything `ffprobe -v warning` says about `path`: empty when it reads the file without a word.
std::string ffprobeWarnings(const std::string& path);

} // namespace testsupport
