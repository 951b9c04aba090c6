// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of FFmpeg's movies whose headers claim another frame size than their frames have.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace movietest {

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A copy of `from` whose main header gives the frame size `width` x `height`; with `wholeStream`
// the video stream's rcFrame (from 0, 0) and its format's biWidth and biHeight give it too.
inline void copyWithFrameSize(const std::string& from, const std::string& to, std::uint32_t width,
                              std::uint32_t height, bool wholeStream = false) {
    std::string bytes = readAll(from);
    // A chunk's data starts 8 bytes after its name. dwWidth and dwHeight are the 9th and 10th
    // 32-bit fields of 'avih'; rcFrame, four 16-bit fields, starts 48 bytes into 'strh'; biWidth
    // and biHeight are the 2nd and 3rd fields of the BITMAPINFOHEADER in 'strf'.
    const std::size_t avih = bytes.find("avih");
    ASSERT_NE(avih, std::string::npos);
    std::memcpy(bytes.data() + avih + 8 + 32, &width, 4);
    std::memcpy(bytes.data() + avih + 8 + 36, &height, 4);
    if (wholeStream) {
        std::size_t strh = bytes.find("strh");
        while (strh != std::string::npos && bytes.compare(strh + 8, 4, "vids") != 0)
            strh = bytes.find("strh", strh + 4);
        ASSERT_NE(strh, std::string::npos);
        const std::int16_t rect[4] = {0, 0, static_cast<std::int16_t>(width),
                                      static_cast<std::int16_t>(height)};
        std::memcpy(bytes.data() + strh + 8 + 48, rect, sizeof rect);
        const std::size_t strf = bytes.find("strf", strh);
        ASSERT_NE(strf, std::string::npos);
        std::memcpy(bytes.data() + strf + 8 + 4, &width, 4);
        std::memcpy(bytes.data() + strf + 8 + 8, &height, 4);
    }
    std::ofstream(to, std::ios::binary) << bytes;
}

} // namespace movietest
