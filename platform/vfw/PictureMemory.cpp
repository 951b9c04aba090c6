// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/PictureMemory.h"

#include <algorithm>

namespace vfw {

std::unique_ptr<std::uint8_t[]> PictureMemory::take(std::size_t size) {
    {
        const std::lock_guard lock(m_mutex);
        // Only an exact size matches: a larger spare would come back through giveBack under the
        // smaller size and be filed wrongly.
        const auto it = std::find_if(m_spares.begin(), m_spares.end(),
                                     [size](const Spare& s) { return s.size == size; });
        if (it != m_spares.end()) {
            auto block = std::move(it->block);
            m_spares.erase(it);
            return block;
        }
    }
    // The inner scope has let the mutex go by now, so a slow allocation holds up no other thread.
    return std::make_unique_for_overwrite<std::uint8_t[]>(size);
}

void PictureMemory::giveBack(std::unique_ptr<std::uint8_t[]> block, std::size_t size) noexcept {
    std::unique_ptr<std::uint8_t[]> dropped; // freed once the lock is
    const std::lock_guard lock(m_mutex);
    if (m_spares.size() < maxSpares) // within the capacity reserved: no allocation
        m_spares.push_back({size, std::move(block)});
    else
        dropped = std::move(block);
}

void PictureMemory::releaseSpares() {
    std::vector<Spare> dropped;
    // Reserved before the swap, because m_spares takes over this vector's capacity: giveBack is
    // noexcept and counts on appending up to maxSpares without an allocation.
    dropped.reserve(maxSpares);
    const std::lock_guard lock(m_mutex);
    dropped.swap(m_spares); // the spares keep a reserved capacity
}

} // namespace vfw
