// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's command-line tool decoding a movie to bgr24 and throwing the pixels away: the
// reference for extraction and forward decoding, process start-up included in its wall time.
#pragma once

#include <optional>
#include <string>

namespace bench {

struct FfmpegDecode {
    std::string path;
    int frames = 1;                    // -frames:v
    std::optional<int> threads;        // -threads before -i: the decoder's threads
    std::optional<double> seekSeconds; // -ss before -i, with accurate seek
    bool convert = true;               // to bgr24, else decoded alone (-f null)
};

// Best wall time in seconds of `runs` runs of
// `ffmpeg [-threads T] [-accurate_seek -ss S] -i PATH -an -frames:v N -pix_fmt bgr24 -f rawvideo
// -y /dev/null`, or `... -frames:v N -f null -` without the conversion; empty when FFmpeg fails.
std::optional<double> timeFfmpegDecode(const std::string& ffmpeg, const FfmpegDecode& decode,
                                       int runs);

// The peak resident memory in MiB of one such run, measured by `python` as its child's
// ru_maxrss (a child of this process would start with this process's high-water mark); empty
// when FFmpeg fails.
std::optional<double> ffmpegPeakMiB(const std::string& python, const std::string& ffmpeg,
                                    const FfmpegDecode& decode);

} // namespace bench
