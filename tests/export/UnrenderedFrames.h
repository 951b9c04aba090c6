// SPDX-License-Identifier: GPL-3.0-or-later
// Movies whose frame cannot be rendered into a frame bitmap, each made in a folder of the test's
// own: frames of 0 x 0 pixels, a video format no decoder reads, and a movie cut short on disk after
// it was opened, when the frame's data is no longer there.
#pragma once

#include "tests/export/FrameSize.h"
#include "tests/support/FfmpegReference.h"

#include <filesystem>
#include <functional>
#include <string>

namespace movietest {

struct UnrenderedFrame {
    const char* name;
    // Makes the movie in `folder` (ending in a slash) and returns its path.
    std::function<std::string(const std::string& folder)> make;
    // Done once the movie is open and before the form goes to the frame.
    std::function<void(const std::string& movie)> afterOpen;
    int frame;
    // Why the picture is missing, as the user is told.
    std::string why;
};

inline void PrintTo(const UnrenderedFrame& c, std::ostream* out) {
    *out << c.name;
}

// A copy of `from` whose video format names the codec `fourcc` in place of MJPG.
inline void copyWithCodec(const std::string& from, const std::string& to, const char* fourcc) {
    std::string bytes = readAll(from);
    const std::size_t movi = bytes.find("movi");
    for (std::size_t at = bytes.find("MJPG"); at < movi; at = bytes.find("MJPG", at + 4))
        bytes.replace(at, 4, fourcc);
    std::ofstream(to, std::ios::binary) << bytes;
}

inline const UnrenderedFrame unrenderedFrames[] = {
    {"frames of 0 x 0 pixels",
     [](const std::string& folder) {
         copyWithFrameSize(testsupport::mediaPath("rawvideo_bgr24.avi"), folder + "empty.avi", 0, 0,
                           true);
         return folder + "empty.avi";
     },
     [](const std::string&) {}, 0, "The frame is 0 x 0 pixels, so there is no picture."},
    {"a codec without a decoder",
     [](const std::string& folder) {
         copyWithCodec(testsupport::mediaPath("frames_mjpeg.avi"), folder + "unknown.avi", "QQQ9");
         return folder + "unknown.avi";
     },
     [](const std::string&) {}, 3,
     "Frame 3 could not be read from the AVI File: there is no decoder for its video format."},
    {"a movie cut short after opening",
     [](const std::string& folder) {
         std::filesystem::copy_file(testsupport::mediaPath("frames_mjpeg.avi"), folder + "cut.avi");
         return folder + "cut.avi";
     },
     [](const std::string& movie) { std::filesystem::resize_file(movie, 40 * 1024); }, 10,
     "Frame 10 could not be read from the AVI File: its data cannot be decoded, or the file was "
     "changed or cut short after it was opened."},
};

} // namespace movietest
