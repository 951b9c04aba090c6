// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/CachePolicy.h"

#include <algorithm>

namespace vfw {

namespace {

// Pictures a decoder keeps besides those in flight (references, reordering) and the picture
// pool's spares: what the reader's budget holds for them.
constexpr std::size_t heldBesidesInFlight = 10;
// The cache keeps at least this many pictures, whatever the budget.
constexpr std::size_t fewestKept = 4;
// A step back keeps the whole key-frame interval it decodes while that takes at most this much
// memory; a longer one, half of it (or this much, if more), so that 1080p and 4K pictures fit in
// far less memory for a second decoding of the interval's first half.
constexpr std::size_t stepBackKeepBytes = std::size_t{384} << 20;
// After a jump, the pictures decoded on the way that are kept: those just below the target,
// within this much memory, which the first steps back find. The rest nobody asked for.
constexpr std::size_t jumpKeepBytes = std::size_t{32} << 20;
constexpr std::size_t jumpKeepMost = 16;
// Stepping forward keeps the last two pictures, so that a step back after it is at once, and one
// fewer than the decoder works on at once besides: the decoder then writes into buffers that are
// still in the processor's caches, where a picture buffer written cold costs it more than
// re-decoding a GOP for a later step back saves (each picture kept beyond two made one-core 480p
// MPEG-4 about 4 % slower). Fewer than its frame threads hold made 4K H.264 slower.
constexpr std::size_t forwardKept = 2;

} // namespace

void CachePolicy::startRun(bool stepBack, bool stepForward) {
    m_stepBack = stepBack;
    m_stepForward = stepForward;
    limit();
}

void CachePolicy::goOn(bool stepForward) {
    if (stepForward == m_stepForward)
        return;
    m_stepForward = stepForward;
    limit();
}

void CachePolicy::decodeOne(bool stepForward) {
    m_stepForward = stepForward;
    limitIndependent();
}

void CachePolicy::learn(const decode::Picture& picture) {
    m_pictureBytes = std::max<std::size_t>(picture.bytes(), 1);
    if (m_decoder.independentPictures()) {
        limit();
        return;
    }
    const auto inFlight = static_cast<std::size_t>(m_decoder.picturesInFlight());
    const std::size_t held = (inFlight + heldBesidesInFlight) * m_pictureBytes;
    const std::size_t least = fewestKept * m_pictureBytes;
    const std::size_t budget = m_cache.budget();
    m_longGopBudget = budget > held + least ? budget - held : std::min(budget, least);
    // Stepping back needs the pictures back to the key frame before, and no more.
    const std::size_t interval = m_chunks.longestKeyInterval();
    const std::size_t kept = interval * m_pictureBytes <= stepBackKeepBytes
                                 ? interval
                                 : std::max((interval + 1) / 2, stepBackKeepBytes / m_pictureBytes);
    m_stepBackPictures = kept + inFlight + 2;
    limit();
}

std::size_t CachePolicy::nearPictures() const {
    return std::clamp<std::size_t>(jumpKeepBytes / m_pictureBytes, 2, jumpKeepMost);
}

LONG CachePolicy::firstKept(LONG target) const {
    if (m_stepBack)
        return 0; // every picture on the way, as far as the budget holds the ones nearest below
    return target - static_cast<LONG>(std::min<std::size_t>(nearPictures(), m_chunks.length())) + 1;
}

std::size_t CachePolicy::picturesHeld(LONG first, LONG target) const {
    // The decoder's: those in flight, and the references and the picture shown beside them.
    const auto decoders = static_cast<std::size_t>(m_decoder.picturesInFlight()) + 2;
    const LONG from = std::max(first, firstKept(target));
    if (target < from)
        return decoders;
    return std::min(static_cast<std::size_t>(target - from + 1), m_keptMost) + decoders;
}

LONG CachePolicy::lowestKept(LONG target) const {
    // A jump keeps no more than the nearest pictures below.
    return m_stepBack ? 0 : target - static_cast<LONG>(jumpKeepMost) + 1;
}

void CachePolicy::limit() {
    if (m_pictureBytes == 0)
        return;
    if (m_decoder.independentPictures()) {
        limitIndependent();
        return;
    }
    const auto inFlight = static_cast<std::size_t>(m_decoder.picturesInFlight());
    // A run for a step back keeps the key-frame interval it decodes, and stepping forward the last
    // few pictures. Any other keeps the pictures near the frame shown, those it decodes ahead of
    // it and those a few steps back find: every picture kept beyond them is fresh memory that
    // stepping forward pays for, while a step back past them decodes the interval once and keeps
    // it.
    const std::size_t kept = m_stepBack      ? m_stepBackPictures
                             : m_stepForward ? forwardKept + inFlight - 1
                                             : nearPictures() + inFlight + 2;
    m_cache.limit(m_longGopBudget, kept);
    m_keptMost = std::min(kept, m_longGopBudget / m_pictureBytes);
    // Those the cache lets go within what it may keep are written again, not fresh memory.
    m_decoder.keepSpares(m_keptMost);
}

void CachePolicy::limitIndependent() {
    // Stepping forward, those decoded ahead of the caller (none with one thread); otherwise as
    // many as the decoder works on at once, what a step back decodes, ending at the frame shown.
    // The reader's picture holds the frame shown, and every picture kept beyond these is one more
    // buffer the decoder writes cold (a single one costs one-core MJPEG 16 %, an uncompressed one
    // fresh memory); a step back right after stepping forward decodes one picture.
    const auto inFlight = static_cast<std::size_t>(m_decoder.picturesInFlight());
    const std::size_t kept = m_stepForward ? inFlight - 1 : inFlight;
    m_cache.limit(m_cache.budget(), kept);
    m_keptMost = std::min(kept, m_pictureBytes ? m_cache.budget() / m_pictureBytes : 0);
}

} // namespace vfw
