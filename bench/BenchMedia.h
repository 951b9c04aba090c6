// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's movies: made by FFmpeg's command-line tool from its synthetic sources into a
// cache directory, and reused while their recipe stays the same.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Movie {
    std::string name;                    // file name in the cache directory
    std::string description;             // for the report
    std::vector<std::string> ffmpegArgs; // everything between "ffmpeg" and the output name
    int frames = 0;
    double fps = 0;
};

// A long movie: 15 000 small MPEG-4 frames with sound, about 28 000 index entries.
Movie longMovie();
// An OpenDML movie over 2 GB: uncompressed 320x240 frames with sound in several RIFF segments.
Movie largeMovie();
// 720p MPEG-4 ASP (XVID) with 250-frame GOPs and B-frames.
Movie mpeg4Movie();
// 1080p H.264 with 250-frame GOPs and B-frames.
Movie h264Movie();
// 480p MPEG-4 ASP with 600-frame GOPs: long runs for random access.
Movie mpeg4LongGopMovie();
// The same without B-frames, as VfW MPEG-4 encoders write by default: every picture a reference.
Movie mpeg4NoBframesMovie();
// 4K H.264 with 120-frame GOPs and B-frames: large pictures for random access and stepping back.
Movie h264UhdMovie();
// Streams stepped through beside the long-GOP ones: MJPEG, HuffYUV, FFV1, DV and uncompressed
// (palettized and BGR).
std::vector<Movie> intraMovies();

// Full path of `movie` in `dir`, made first when it is missing or was made by another recipe.
// Empty when FFmpeg could not make it.
std::string ensureMovie(const std::string& ffmpeg, const std::string& dir, const Movie& movie);

} // namespace bench
