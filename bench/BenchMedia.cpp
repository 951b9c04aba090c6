// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BenchMedia.h"

#include "bench/Spawn.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

namespace fs = std::filesystem;

// FFmpeg's moving test picture at 25 frames a second, exactly `frames` long.
std::vector<std::string> testSource(const std::string& size, int frames) {
    // The length is given in whole seconds by integer division, so the frame count must be a
    // multiple of 25: 750 gives 30 seconds and exactly 750 frames, while 760 would also give 30
    // seconds and come out 10 frames short.
    return {"-f", "lavfi", "-i",
            "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(frames / 25)};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One argument per line, in order, so that changing, adding or moving an argument changes the
// text. The movie's name and description are not part of it, and rewording a description therefore
// does not cause the movie to be made again.
std::string recipeText(const Movie& movie) {
    std::ostringstream text;
    for (const auto& arg : movie.ffmpegArgs)
        text << arg << '\n';
    return text.str();
}

// A file that cannot be opened gives an empty text. A movie without its recipe file thus never
// matches, since a recipe built from at least one argument is not empty.
std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The tone's 600 seconds are 15 000 frames / 25 and have to follow the frame count by hand, or
// sound and picture end at different times.
Movie longMovie() {
    constexpr int frames = 15000;
    return {"long_mpeg4_160x120_15000.avi", "15 000 frames of 160x120 MPEG-4 with sound",
            joined(testSource("160x120", frames),
                   {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=600",
                    "-c:v", "mpeg4", "-q:v", "5", "-g", "250", "-c:a", "pcm_s16le"}),
            frames, 25};
}

// The tone lasts 400 seconds, which is 10 000 frames / 25. The bytes per frame come from 320 x 240
// pixels at 3 bytes each in bgr24, so another pixel format would change the file's size.
Movie largeMovie() {
    constexpr int frames = 10000; // 10 000 x 230 400 bytes: 2.3 GB, three RIFF segments
    return {"opendml_raw_320x240_10000.avi", "2.3 GB OpenDML, 10 000 raw 320x240 frames with sound",
            joined(testSource("320x240", frames),
                   {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=400",
                    "-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"}),
            frames, 25};
}

namespace {

// MPEG-4 ASP as Xvid writes it: closed GOPs of `gop` frames, `bframes` B-frames.
Movie xvidMovie(std::string name, std::string description, const std::string& size, int frames,
                int gop, int bframes = 2) {
    // The huge scene change threshold keeps the encoder from adding key frames at cuts in the
    // picture, so that the distance between key frames is governed by the GOP length alone. The
    // benchmarks' random access costs depend on that distance.
    return {std::move(name), std::move(description),
            joined(testSource(size, frames),
                   {"-an", "-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "4", "-g", std::to_string(gop),
                    "-bf", std::to_string(bframes), "-flags", "+cgop", "-sc_threshold",
                    "1000000000", "-pix_fmt", "yuv420p", "-threads", "6"}),
            frames, 25};
}

// H.264 by x264: GOPs of `gop` frames, three B-frames.
Movie x264Movie(std::string name, std::string description, const std::string& size, int frames,
                int gop) {
    // Equal upper and lower limits, with scene cut detection off, fix the distance between key
    // frames at the GOP length.
    const std::string keyint = std::to_string(gop);
    return {std::move(name), std::move(description),
            joined(testSource(size, frames),
                   {"-an", "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-bf", "3",
                    "-x264-params", "keyint=" + keyint + ":min-keyint=" + keyint + ":scenecut=0",
                    "-pix_fmt", "yuv420p", "-threads", "6"}),
            frames, 25};
}

} // namespace

Movie mpeg4Movie() {
    return xvidMovie("mpeg4_asp_1280x720_750.avi", "720p MPEG-4 ASP, GOP 250, 2 B-frames",
                     "1280x720", 750, 250);
}

Movie h264Movie() {
    return x264Movie("h264_1920x1080_750.avi", "1080p H.264, GOP 250, 3 B-frames", "1920x1080", 750,
                     250);
}

// 1200 frames at a GOP of 600 make two GOPs, so reaching a frame late in either one means decoding
// hundreds of frames before it.
Movie mpeg4LongGopMovie() {
    return xvidMovie("mpeg4_asp_854x480_1200_gop600.avi", "480p MPEG-4 ASP, GOP 600, 2 B-frames",
                     "854x480", 1200, 600);
}

// The last argument replaces the default of two B-frames. Size, length and GOP equal those of the
// movie above, which leaves the B-frames as the difference between the two.
Movie mpeg4NoBframesMovie() {
    return xvidMovie("mpeg4_sp_854x480_1200_gop600.avi", "480p MPEG-4, GOP 600, no B-frames",
                     "854x480", 1200, 600, 0);
}

// 300 frames at a GOP of 120 give two full GOPs and a last one of 60 frames.
Movie h264UhdMovie() {
    return x264Movie("h264_3840x2160_300_gop120.avi", "4K H.264, GOP 120, 3 B-frames", "3840x2160",
                     300, 120);
}

std::vector<Movie> intraMovies() {
    constexpr int frames = 300;
    // Adds what these movies share: the test picture at the given size, the common frame count and
    // no sound. Only the codec arguments differ from entry to entry.
    const auto intra = [&](std::string name, std::string description, const std::string& size,
                           std::vector<std::string> codec) {
        return Movie{std::move(name), std::move(description),
                     joined(joined(testSource(size, frames), {"-an"}), codec), frames, 25};
    };
    return {
        intra("mjpeg_1920x1080_300.avi", "1080p MJPEG", "1920x1080",
              {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"}),
        intra("huffyuv_1920x1080_300.avi", "1080p HuffYUV", "1920x1080",
              {"-c:v", "huffyuv", "-pix_fmt", "yuv422p"}),
        intra("ffv1_1920x1080_300.avi", "1080p FFV1 (GOP 25)", "1920x1080",
              {"-c:v", "ffv1", "-level", "3", "-g", "25", "-slices", "4", "-pix_fmt", "yuv420p"}),
        intra("dv_720x576_300.avi", "720x576 DV", "720x576",
              {"-c:v", "dvvideo", "-pix_fmt", "yuv420p"}),
        intra("raw_pal8_854x480_300.avi", "480p uncompressed 8-bit palettized", "854x480",
              {"-c:v", "rawvideo", "-pix_fmt", "pal8"}),
        intra("raw_bgr24_854x480_300.avi", "480p uncompressed BGR", "854x480",
              {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}),
    };
}

std::string ensureMovie(const std::string& ffmpeg, const std::string& dir, const Movie& movie) {
    const fs::path path = fs::path(dir) / movie.name;
    const fs::path stamp = fs::path(dir) / (movie.name + ".recipe");
    const std::string recipe = recipeText(movie);
    // Both the movie and a matching recipe are needed: a movie alone could come from other
    // arguments, and a recipe alone says nothing about the movie still being there.
    if (fs::exists(path) && fileText(stamp) == recipe)
        return path.string();

    // An error here is not reported by itself. Without the directory FFmpeg cannot write its
    // output, and the function returns empty through that failure.
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    // Made under a temporary name, so that an interrupted run leaves no half movie to reuse.
    const fs::path partial = fs::path(dir) / ("making-" + movie.name);
    std::fprintf(stderr, "making %s ...\n", movie.name.c_str());
    std::vector<std::string> argv{ffmpeg, "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), movie.ffmpegArgs.begin(), movie.ffmpegArgs.end());
    // The temporary name has its mark in front, so it still ends in .avi, from which FFmpeg
    // chooses the container. The -y given earlier lets it overwrite a partial file left by an
    // interrupted run.
    argv.push_back(partial.string());
    if (runTimed(argv).exitCode != 0) {
        fs::remove(partial, ignored);
        return {};
    }
    // Both names are in the same directory, so the rename does not copy data and replaces a movie
    // made by an older recipe in one step. It also resets the error code, so an earlier failure to
    // create the directory does not count here.
    fs::rename(partial, path, ignored);
    if (ignored)
        return {};
    // The recipe is written last. If the run stops before this, the recipe is missing or still the
    // old one, and the next call makes the movie again instead of accepting it unchecked.
    std::ofstream(stamp) << recipe;
    return path.string();
}

} // namespace bench
