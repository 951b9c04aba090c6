// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/DecoderRun.h"

#include <algorithm>

namespace vfw {

namespace {

// Pictures a decoder may hold back (reordering and frame threads) before giving up on a target.
constexpr LONG maxDecoderDelay = 64;

} // namespace

bool DecoderRun::canContinue(LONG frame) {
    if (!m_running || m_ended || frame <= m_lastAssigned ||
        frame < m_plan.trusted + m_plan.leading || frame >= m_plan.end)
        return false;
    // Pictures coded on their own: going on pays while the frame is within the decoder's reach.
    if (m_decoder.independentPictures())
        return frame <= m_next + m_decoder.picturesInFlight();
    return m_planner.keyAtOrBefore(frame) <= m_next;
}

void DecoderRun::start(const RunPlan& plan) {
    m_decoder.reset();
    m_running = true;
    m_ended = false;
    m_plan = plan;
    m_plan.end = std::min(plan.end, m_chunks.length());
    m_next = plan.start;
    m_skipSlots = plan.leading;
    m_slots.clear();
    m_lastAssigned = -1;
    m_keepFrom = -1;
    m_analyser.startRun(m_plan);
}

std::shared_ptr<const decode::Picture> DecoderRun::decodeUntil(LONG frame, std::stop_token stop) {
    try {
        m_target = frame;
        m_found.reset();
        while (!m_found && !m_ended && frame > m_lastAssigned &&
               m_next <= frame + maxDecoderDelay && !stop.stop_requested())
            feedNext();
    } catch (...) {
        // Memory ran out half way through a chunk: the run's pictures and chunks are out of
        // step, so the next request starts a new run.
        m_running = false;
        m_target = -1;
        m_found.reset();
        throw;
    }
    m_target = -1;
    return std::move(m_found);
}

std::shared_ptr<const decode::Picture> DecoderRun::decodeOne(LONG frame) {
    if (!m_chunks.read(frame, m_chunk))
        return nullptr;
    std::vector<decode::DecodedPicture> pictures;
    if (!m_decoder.sendTaking(frame, m_chunk, m_chunks.formatAt(frame), pictures) ||
        pictures.empty())
        return nullptr;
    ++m_decoded;
    m_cache.insert(frame, pictures.front().picture);
    return pictures.front().picture;
}

void DecoderRun::feedNext() {
    std::vector<decode::DecodedPicture> pictures;
    if (m_next >= m_plan.end) {
        m_ended = !m_decoder.drain(pictures);
        accept(pictures);
        return;
    }
    const LONG pos = m_next++;
    if (m_analyser.isDropped(pos) || !m_chunks.read(pos, m_chunk))
        return; // a dropped frame repeats the picture before it and is not decoded
    m_analyser.read(pos, m_chunk);
    const auto unwanted = unwantedPicture(pos);
    if (pos >= m_plan.trusted) {
        if (m_skipSlots > 0) {
            --m_skipSlots;
        } else {
            m_slots.push_back(pos);
            if (unwanted) {
                // The chunk is not decoded, and the frame its picture would be shown as leaves
                // the run's slots.
                m_slots.erase(std::find(m_slots.begin(), m_slots.end(), *unwanted));
                return;
            }
        }
    }
    m_decoder.send(pos, m_chunk, m_chunks.formatAt(pos), pictures);
    accept(pictures);
}

void DecoderRun::accept(std::vector<decode::DecodedPicture>& pictures) {
    for (auto& decoded : pictures) {
        const LONG chunk = decoded.chunk;
        if (chunk >= 0 && (chunk < m_plan.trusted ||
                           (chunk > m_plan.trusted && chunk <= m_plan.trusted + m_plan.leading)))
            continue; // shown before the trusted key frame, or made without its references
        LONG frame = m_analyser.shownAs(chunk);
        if (frame == StreamAnalyser::nowhere)
            continue;
        if (frame == StreamAnalyser::inTurn) {
            if (m_slots.empty())
                continue;
            frame = m_slots.front();
        } else {
            // Pictures come out in display order: the frames before this one get none.
            while (!m_slots.empty() && m_slots.front() < frame)
                m_slots.pop_front();
            if (m_slots.empty() || m_slots.front() != frame)
                continue;
        }
        m_slots.pop_front();
        if (!m_policy.sizeKnown())
            m_policy.learn(*decoded.picture);
        if (m_keepFrom < 0) { // a new run's first picture: now the pictures' size is known
            m_keepFrom = m_policy.firstKept(m_target);
            // Those it keeps on its way to the target would be fresh memory on the decoder's.
            m_decoder.prepare(m_policy.picturesHeld(frame, m_target));
        }
        if (frame >= m_keepFrom)
            m_cache.insert(frame, decoded.picture);
        ++m_decoded;
        m_lastAssigned = frame;
        if (frame == m_target)
            m_found = decoded.picture;
    }
    pictures.clear();
}

std::optional<LONG> DecoderRun::unwantedPicture(LONG pos) {
    const LONG kept = keptFrom();
    const auto shownAs = m_analyser.unreferenced(pos, m_chunk, {m_plan, m_slots, kept, m_target});
    // Left out only below what the run keeps and in a run whose every picture takes a slot.
    if (!shownAs || m_plan.leading != 0 || m_plan.start != m_plan.trusted ||
        pos <= m_plan.trusted || *shownAs >= kept || *shownAs >= m_target)
        return std::nullopt;
    if (*shownAs != pos && std::find(m_slots.begin(), m_slots.end(), *shownAs) == m_slots.end())
        return std::nullopt;
    return shownAs;
}

LONG DecoderRun::keptFrom() const {
    return m_keepFrom >= 0 ? m_keepFrom : m_policy.lowestKept(m_target);
}

} // namespace vfw
