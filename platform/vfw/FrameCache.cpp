// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/FrameCache.h"

#include <algorithm>
#include <unistd.h>

namespace vfw {

// Pairs a list in order of use with a map from frame number to list node, so a lookup and a move
// to the front need no search of the list. Both hold the same frames, and m_bytes is the sum of
// the entries' sizes; insert and limit change these and then call trim to restore the bounds.
FrameCache::FrameCache(std::size_t budget)
    : m_budget(budget) {}

std::size_t FrameCache::defaultBudget() {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    const std::size_t memory =
        pages > 0 && pageSize > 0 ? std::size_t(pages) * std::size_t(pageSize) : 4096 * MiB;
    // With 8 GiB this gives 512 MiB; with 2 GiB the sixteenth, 128 MiB, is raised to 256 MiB.
    return std::clamp(memory / 16, 256 * MiB, 1024 * MiB);
}

std::shared_ptr<const decode::Picture> FrameCache::find(LONG frame) {
    const auto it = m_entries.find(frame);
    if (it == m_entries.end())
        return nullptr;
    m_order.splice(m_order.begin(), m_order, it->second);
    return it->second->picture;
}

void FrameCache::insert(LONG frame, std::shared_ptr<const decode::Picture> picture) {
    if (!picture)
        return;
    const std::size_t size = picture->bytes();
    // Either the picture is kept or, when memory runs out, the cache is as it was.
    if (const auto it = m_entries.find(frame); it != m_entries.end()) {
        // The old size comes off here because the new one is added below for both branches.
        m_bytes -= it->second->bytes;
        it->second->picture = std::move(picture);
        it->second->bytes = size;
        m_order.splice(m_order.begin(), m_order, it->second);
    } else {
        m_order.push_front({frame, std::move(picture), size});
        try {
            m_entries.emplace(frame, m_order.begin());
        } catch (...) {
            m_order.pop_front();
            throw;
        }
    }
    m_bytes += size;
    trim();
}

void FrameCache::limit(std::size_t budget, std::size_t maxPictures) {
    m_budget = budget;
    m_maxPictures = maxPictures;
    trim();
}

void FrameCache::trim() {
    // The budget never drops the picture kept last, however large; a count of none does.
    while ((m_bytes > m_budget && m_order.size() > 1) || m_order.size() > m_maxPictures) {
        const Entry& last = m_order.back();
        m_bytes -= last.bytes;
        // `last` refers into the node, so the map entry goes before pop_back frees it.
        m_entries.erase(last.frame);
        m_order.pop_back();
    }
}

void FrameCache::clear() {
    m_order.clear();
    m_entries.clear();
    m_bytes = 0;
}

} // namespace vfw
