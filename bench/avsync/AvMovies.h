// SPDX-License-Identifier: GPL-3.0-or-later
// The movies of the sync benchmark, made by FFmpeg's command-line tool (see Pattern.h for what
// they show and sound like), in the codecs and sound formats whose playback it compares.
#pragma once

#include "bench/BenchMedia.h"

#include <string>
#include <vector>

namespace avsync {

struct SoundFormat {
    std::string codec; // "pcm_s16le", "pcm_s24le", "libmp3lame"
    int rate = 48000;
    int channels = 2;
};

// `seconds` of the pattern at `width` x `height` (at least 419 x 196) and `fps`, the picture
// encoded with `videoCodec` (FFmpeg's options, e.g. {"-c:v", "mjpeg", "-q:v", "3"}), the sound in
// `sound`.
bench::Movie patternMovie(const std::string& name, const std::string& description, int width,
                          int height, int fps, int seconds,
                          const std::vector<std::string>& videoCodec, const SoundFormat& sound);

// The arguments after "ffmpeg" that record `movie` the way the recorder records a play of it:
// the recorded area cut out and captured `rate` times a second in grey, the sound as 16-bit
// stereo at 48 kHz, after the picture and sound filters given (each may be empty), into the NUT
// file `out`; the times are the movie's own.
std::vector<std::string> movieCaptureArgs(const std::string& movie, int rate,
                                          const std::string& pictureFilter,
                                          const std::string& soundFilter, const std::string& out);

// MJPEG at quality 3: every frame a key frame.
std::vector<std::string> mjpeg();
// H.264 by x264 with closed GOPs of `gop` frames and three B-frames.
std::vector<std::string> h264(int gop);

} // namespace avsync
