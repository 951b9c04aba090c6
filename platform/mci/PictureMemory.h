// Memory for the pictures of one movie, handed out again once a picture is let go. A playing movie
// makes a picture for every frame, and fresh memory for each would cost a page fault for every
// 4 KiB of it (about 8000 per 4K frame). Keeps a few blocks that came back, until told to let them
// go. Any thread; lives as long as its pictures do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace mci {

class PictureMemory {
public:
    // Blocks kept for reuse at most: the pictures a play decodes ahead.
    static constexpr std::size_t maxSpares = 3;

    // A block of `size` bytes, one that came back when it is as large, else new. Its contents are
    // whatever they were.
    std::unique_ptr<std::uint8_t[]> take(std::size_t size);
    void giveBack(std::unique_ptr<std::uint8_t[]> block, std::size_t size);
    // Lets the kept blocks go: the movie is not playing.
    void releaseSpares();

private:
    struct Spare {
        std::size_t size;
        std::unique_ptr<std::uint8_t[]> block;
    };
    std::mutex m_mutex;
    std::vector<Spare> m_spares;
};

} // namespace mci
