// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for the pictures a frame reader hands out, handed out again once a picture is let go.
// A reader that steps or plays makes a picture for every frame, and fresh memory for each would
// cost a page fault for every 4 KiB of it (about 8000 per 4K frame). Keeps a few blocks that came
// back, until told to let them go. Any thread; lives as long as its pictures do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vfw {

class PictureMemory {
public:
    // Blocks kept for reuse at most: those a player decodes ahead, and the one a reader shows
    // while it makes the next.
    static constexpr std::size_t maxSpares = 4;

    PictureMemory() { m_spares.reserve(maxSpares); }

    // A block of `size` bytes: one that came back when it is as large, else new. Its contents are
    // whatever they were.
    std::unique_ptr<std::uint8_t[]> take(std::size_t size);
    // Never throws: a picture gives its block back as it goes.
    void giveBack(std::unique_ptr<std::uint8_t[]> block, std::size_t size) noexcept;
    // Lets the kept blocks go.
    void releaseSpares();

private:
    struct Spare {
        std::size_t size;
        std::unique_ptr<std::uint8_t[]> block;
    };
    std::mutex m_mutex;
    std::vector<Spare> m_spares;
};

} // namespace vfw
