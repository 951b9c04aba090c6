// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's libraries in this process: the peers that open and seek as FFmpeg itself does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct LibavOpen {
    double seconds = 0;            // avformat_open_input + avformat_find_stream_info
    std::int64_t indexEntries = 0; // index entries libavformat read, over every stream
};

// libavformat's own open of `path`, then its close (not timed). Throws std::runtime_error.
LibavOpen libavOpen(const std::string& path);

// Frame-accurate extraction the way FFmpeg's tools do it: seek to the key frame at or before the
// frame, decode forward to it, convert it to bgr24. Frames are counted in display order from the
// key frame the seek landed on. Throws std::runtime_error when the movie cannot be read.
class LibavFrameExtractor {
public:
    // `threads` as FFmpeg's -threads: 0 lets libavcodec choose.
    LibavFrameExtractor(const std::string& path, int threads);
    ~LibavFrameExtractor();
    LibavFrameExtractor(const LibavFrameExtractor&) = delete;
    LibavFrameExtractor& operator=(const LibavFrameExtractor&) = delete;

    // Frame `n` as packed top-down bgr24 rows, valid until the next call.
    const std::vector<std::uint8_t>& frameAt(std::int64_t n);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace bench
