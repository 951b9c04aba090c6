// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/Mpeg4Analyser.h"

#include <cmath>

namespace vfw {

namespace {

// Pictures a decoder may hold back (reordering and frame threads): how far back the VOP types of
// a run are kept.
constexpr LONG maxDecoderDelay = 64;
// The most B-VOPs in a row looked past for the next reference.
constexpr LONG maxBframes = 16;

} // namespace

bool Mpeg4Analyser::isDropped(LONG pos) {
    const LONG size = m_chunks.size(pos);
    if (size <= 0)
        return true;
    if (!m_probe.mayBeDroppedFrame(static_cast<std::size_t>(size)))
        return false;
    if (const auto it = m_dropVerdicts.find(pos); it != m_dropVerdicts.end())
        return it->second;
    std::vector<std::uint8_t> chunk;
    readStreamHeaders();
    LONG before = pos;
    int taken = 0;
    const auto chunkBefore = [&](int i) -> std::optional<std::vector<std::uint8_t>> {
        if (i < taken) {
            before = pos;
            taken = 0;
        }
        while (taken < i) {
            if (--before < 0)
                return std::nullopt;
            if (m_chunks.size(before) > 0)
                ++taken;
        }
        std::vector<std::uint8_t> data;
        if (!m_chunks.read(before, data))
            return std::nullopt;
        return data;
    };
    const bool dropped =
        m_chunks.read(pos, chunk) && m_probe.isDroppedFrame(chunk, chunkBefore).value_or(false);
    m_dropVerdicts[pos] = dropped;
    return dropped;
}

void Mpeg4Analyser::startRun(const RunPlan& plan) {
    ProbedAnalyser::startRun(plan);
    m_scanningVops = true;
    m_runVops.clear();
}

void Mpeg4Analyser::read(LONG pos, std::span<const std::uint8_t> chunk) {
    ProbedAnalyser::read(pos, chunk);
    m_runVops.erase(m_runVops.begin(), m_runVops.lower_bound(pos - maxDecoderDelay));
    m_runVops[pos] = decode::KeyFrameProbe::firstVop(chunk);
}

std::optional<LONG> Mpeg4Analyser::unreferenced(LONG pos, std::span<const std::uint8_t>,
                                                const RunState& run) {
    // Packed B-frames are reordered by the unpacking filter: their chunks keep every picture. A
    // stream with them has a packed chunk before its first chunk of a B-VOP alone, and the filter
    // has unpacked it by then.
    if (m_decoder.unpacks())
        return std::nullopt;
    // A B-VOP is shown as a frame before its own, so from the first chunk on that is kept or
    // asked for none can be left out. Scanning stops there for the run: whatever a chunk left
    // unscanned holds, no chunk after it is left out.
    if (!m_scanningVops || pos > run.keptFrom || pos > run.target) {
        m_scanningVops = false;
        return std::nullopt;
    }
    // A B-VOP is shown at once, before the reference sent ahead of it, so its picture is the
    // previous slot's; no later picture refers to it.
    if (firstVop(pos) == decode::PictureType::Bidirectional && !run.slots.empty())
        return run.slots.back();
    return std::nullopt;
}

std::optional<decode::PictureType> Mpeg4Analyser::firstVop(LONG pos) {
    if (const auto it = m_runVops.find(pos); it != m_runVops.end())
        return it->second;
    std::vector<std::uint8_t> data;
    const auto type =
        m_chunks.read(pos, data) ? decode::KeyFrameProbe::firstVop(data) : std::nullopt;
    m_runVops[pos] = type;
    return type;
}

LONG Mpeg4Analyser::placed(LONG chunk) {
    if (m_decoder.unpacks())
        return inTurn;
    using decode::PictureType;
    // A B-VOP is shown in the slot before its own, a reference where the next reference comes,
    // in the slot before it.
    const auto type = firstVop(chunk);
    if (!type)
        return inTurn;
    const LONG before = previousSlot(chunk);
    if (*type == PictureType::Bidirectional)
        return before < 0 ? nowhere : before;
    LONG lost = -1;       // a chunk without a picture before the next reference
    LONG bBefore = -1;    // the first B-VOP after this reference, before the lost chunk
    LONG bAfterLost = -1; // the first B-VOP after the lost chunk
    LONG next = chunk + 1;
    for (; next < m_chunks.length(); ++next) {
        if (next - chunk > 2 * maxBframes)
            return nowhere;
        if (isDropped(next))
            continue;
        const auto nextType = firstVop(next);
        if (!nextType) {
            if (lost >= 0)
                return nowhere; // two: too many ways to place them
            lost = next;
        } else if (*nextType == PictureType::Bidirectional) {
            if (lost < 0 && bBefore < 0)
                bBefore = next;
            else if (lost >= 0 && bAfterLost < 0)
                bAfterLost = next;
        } else {
            break;
        }
    }
    if (lost < 0)
        return previousSlot(next);
    // The lost chunk was a B-VOP or the next reference: this reference is shown before the next
    // one in the first case, before the lost one in the second. The times of the B-VOPs near
    // tell which, counted as the decoder counts them from the time base of the reference
    // decoded last.
    const LONG ifLostWasB = previousSlot(next);
    const LONG ifLostWasReference = previousSlot(lost);
    readStreamHeaders();
    std::vector<std::uint8_t> data;
    m_chunks.read(chunk, data);
    const auto reference = m_probe.firstVopTime(data);
    if (!reference)
        return nowhere;
    if (bBefore >= 0) {
        // Decoded with this reference last whatever the lost one was: the times of the two tell
        // how many frames apart they are shown.
        m_chunks.read(bBefore, data);
        const auto b = m_probe.firstVopTime(data);
        const AVISTREAMINFO& info = m_chunks.info();
        if (!b || info.dwRate == 0)
            return nowhere;
        const double ticks = double(m_probe.timeResolution()) * info.dwScale / info.dwRate;
        const double apart = (double(reference->seconds) - b->seconds) * m_probe.timeResolution() +
                             double(reference->increment) - b->increment;
        const double frames = ticks > 0 ? apart / ticks : 0;
        const LONG frame = previousSlot(bBefore) + static_cast<LONG>(std::lround(frames));
        if (std::abs(frames - std::round(frames)) > 0.25 ||
            (frame != ifLostWasB && frame != ifLostWasReference))
            return nowhere;
        return frame;
    }
    if (bAfterLost < 0) {
        // No B-VOP near: the lost chunk was a reference, unless B-VOPs come just before.
        const auto beforeType = before < 0 ? std::nullopt : firstVop(before);
        return beforeType == PictureType::Bidirectional ? nowhere : ifLostWasReference;
    }
    // The B-VOP after the lost chunk is shown before this reference when the lost one was a
    // B-VOP, after it when it was a reference.
    m_chunks.read(bAfterLost, data);
    const auto b = m_probe.firstVopTime(data);
    if (!b)
        return nowhere;
    const bool shownBefore =
        b->seconds < reference->seconds ||
        (b->seconds == reference->seconds && b->increment < reference->increment);
    const bool shownAfter = b->seconds > 0 || b->increment > reference->increment;
    if (shownBefore == shownAfter)
        return nowhere;
    return shownBefore ? ifLostWasB : ifLostWasReference;
}

} // namespace vfw
