// SPDX-License-Identifier: GPL-3.0-or-later
// What the frame reader's cache keeps: what pays for itself. For long GOPs, a run for a step back
// keeps the pictures it decodes on its way, within a budget shared with the decoder's own, so
// that stepping backwards decodes each GOP a few times at most; stepping forward keeps the last
// few and a jump the few near the frame shown. For pictures coded on their own, a few around the
// one shown. Used from the frame reader's thread.
#pragma once

#include "platform/vfw/FrameCache.h"
#include "platform/vfw/StreamChunks.h"
#include "platform/vfw/decode/Decoder.h"

namespace vfw {

class CachePolicy {
public:
    CachePolicy(FrameCache& cache, decode::Decoder& decoder, const StreamChunks& chunks)
        : m_cache(cache)
        , m_decoder(decoder)
        , m_chunks(chunks) {}

    // A new run for a step back, or for a frame one step forward from the one asked for before
    // (`stepForward`), or for a jump (neither).
    void startRun(bool stepBack, bool stepForward);
    // The run goes on, for a frame one step forward from the one before or not.
    void goOn(bool stepForward);
    // A picture decoded alone (a decoder of pictures coded on their own), one step forward from
    // the one before or not.
    void decodeOne(bool stepForward);
    // The first picture out of the decoder: now the pictures' size is known.
    void learn(const decode::Picture& picture);
    bool sizeKnown() const { return m_pictureBytes != 0; }
    // The first frame whose picture a run for `target` keeps, once the pictures' size is known.
    LONG firstKept(LONG target) const;
    // The same before the pictures' size is known: the lowest it can be.
    LONG lowestKept(LONG target) const;
    // The pictures a run whose first picture is `first` holds at once on its way to `target`,
    // once their size is known: those the cache keeps, as far as it may, and the decoder's own.
    std::size_t picturesHeld(LONG first, LONG target) const;

private:
    void limit();
    void limitIndependent();
    // Pictures kept around the frame shown: within a few MiB, at least 2, at most 16.
    std::size_t nearPictures() const;

    FrameCache& m_cache;
    decode::Decoder& m_decoder;
    const StreamChunks& m_chunks;
    bool m_stepBack = false;            // the run is one for a step back
    bool m_stepForward = false;         // the frame asked for last is one step forward
    std::size_t m_pictureBytes = 0;     // of one decoded picture; 0 until the first
    std::size_t m_longGopBudget = 0;    // the cache's share of the budget
    std::size_t m_stepBackPictures = 0; // what a run for a step back keeps at most
    std::size_t m_keptMost = 0;         // what the cache may keep now, in pictures
};

} // namespace vfw
