// SPDX-License-Identifier: GPL-3.0-or-later
// Frames and facts as FFmpeg's command-line tools see them: the reference our decoding is
// compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Full path of a movie made for the tests (see tests/media).
std::string mediaPath(const std::string& name);

// Frame `n` of the first video stream as FFmpeg decodes it (the nth frame it outputs), as packed
// top-down rows in `pixFmt` (e.g. "bgr24", "gray", "pal8": for pal8 the 1024-byte palette follows
// the indices). Empty when FFmpeg fails or the frame does not exist.
std::vector<std::uint8_t> ffmpegFrame(const std::string& path, int n,
                                      const std::string& pixFmt = "bgr24");

// Every frame of the first video stream, each `frameBytes` long, in `pixFmt`.
std::vector<std::vector<std::uint8_t>> ffmpegFrames(const std::string& path, std::size_t frameBytes,
                                                    const std::string& pixFmt = "bgr24");

// The first audio stream as FFmpeg decodes it, through the audio filter `filter` ("anull" for
// none), as interleaved 16-bit stereo at 44.1 kHz. Empty when FFmpeg fails.
std::vector<std::int16_t> ffmpegSound(const std::string& path, const std::string& filter);

// The numbers ffprobe gives for `entries` (e.g. "packet=pos", "frame=pkt_pos") of the first
// video stream, one for each packet or frame.
std::vector<long long> ffprobeNumbers(const std::string& path, const std::string& entries);

// What FFmpeg warns about while it demuxes and decodes every stream of `path`: empty when the
// file reads cleanly, starting with "ffmpeg failed" when it cannot be read at all.
std::string ffmpegReadWarnings(const std::string& path);

} // namespace testsupport
