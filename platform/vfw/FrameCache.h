// SPDX-License-Identifier: GPL-3.0-or-later
// The frame reader's memory of decoded pictures, by frame number, least recently used first out.
//
// Bounded by bytes: a budget of a sixteenth of the machine's memory, at least 256 MiB and at most
// 1 GiB, which the reader shares with the pictures its decoder holds; and, for streams whose
// pictures are each coded on their own, by a count of pictures as well. Owned by one reader.
#pragma once

#include "platform/vfw/decode/Decoder.h"

#include <cstdint>
#include <list>
#include <unordered_map>

namespace vfw {

class FrameCache {
public:
    explicit FrameCache(std::size_t budget = defaultBudget());

    static std::size_t defaultBudget();

    // The picture of `frame`, now the most recently used; null when not held.
    std::shared_ptr<const decode::Picture> find(LONG frame);
    // Keeps `picture` as `frame`'s, dropping the least recently used ones beyond the budget.
    void insert(LONG frame, std::shared_ptr<const decode::Picture> picture);
    bool contains(LONG frame) const { return m_entries.count(frame) != 0; }
    void clear();
    // New bounds; pictures beyond them go at once. With `maxPictures` 0 none is kept.
    void limit(std::size_t budget, std::size_t maxPictures);

    std::size_t bytes() const { return m_bytes; }
    std::size_t budget() const { return m_budget; }

private:
    struct Entry {
        LONG frame;
        std::shared_ptr<const decode::Picture> picture;
        std::size_t bytes;
    };
    void trim();

    std::size_t m_budget;
    std::size_t m_maxPictures = SIZE_MAX;
    std::size_t m_bytes = 0;
    std::list<Entry> m_order; // most recently used first
    std::unordered_map<LONG, std::list<Entry>::iterator> m_entries;
};

} // namespace vfw
