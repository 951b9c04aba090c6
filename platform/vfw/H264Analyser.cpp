// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/H264Analyser.h"

#include "platform/win/DibHeader.h"

namespace vfw {

namespace {

// The most pictures H.264 holds back for reordering (its largest picture buffer): chunks further
// than this past the first frame a run keeps are not looked up, their pictures being shown after
// it in the streams encoders write.
constexpr LONG maxReorder = 16;
// The longest stretch from one IDR picture to the next whose pictures are ranked.
constexpr int longestStretch = 1024;

} // namespace

H264Analyser::H264Analyser(const decode::Decoder& decoder, StreamChunks& chunks)
    : ProbedAnalyser(decoder, chunks)
    , m_order(win::dibExtraData(chunks.format())) {}

void H264Analyser::startRun(const RunPlan& plan) {
    ProbedAnalyser::startRun(plan);
    m_stretchFrom = plan.start;
}

std::optional<LONG> H264Analyser::unreferenced(LONG pos, std::span<const std::uint8_t>,
                                               const RunState& run) {
    if (pos >= run.target || pos >= run.keptFrom + maxReorder)
        return std::nullopt;
    const Stretch& stretch = rankStretchesTo(pos);
    const auto at = static_cast<std::size_t>(pos - m_stretchFrom);
    if (at >= stretch.frames.size() || !stretch.unreferenced[at])
        return std::nullopt;
    return stretch.frames[at];
}

LONG H264Analyser::placed(LONG chunk) {
    const Stretch& stretch = rankStretchesTo(chunk);
    const auto at = static_cast<std::size_t>(chunk - m_stretchFrom);
    return at < stretch.frames.size() && stretch.frames[at] >= 0 ? stretch.frames[at] : inTurn;
}

const H264Analyser::Stretch& H264Analyser::rankStretchesTo(LONG pos) {
    if (pos < m_stretchFrom)
        m_stretchFrom = m_plan.start;
    for (;;) {
        auto stretch = m_stretches.find(m_stretchFrom);
        if (stretch == m_stretches.end())
            stretch = m_stretches.emplace(m_stretchFrom, rankStretch(m_stretchFrom)).first;
        if (pos < stretch->second.end)
            return stretch->second;
        m_stretchFrom = stretch->second.end;
    }
}

H264Analyser::Stretch H264Analyser::rankStretch(LONG from) {
    std::vector<LONG> positions;
    LONG next = from;
    const auto chunk = [&](int) -> std::optional<std::vector<std::uint8_t>> {
        std::vector<std::uint8_t> data;
        while (next < m_chunks.length()) {
            const LONG pos = next++;
            if (m_chunks.read(pos, data)) {
                positions.push_back(pos);
                return data;
            }
        }
        return std::nullopt;
    };
    // The parameter sets may be only in the stream's first chunk.
    std::vector<std::uint8_t> headers;
    LONG first = 0;
    while (first < from && !m_chunks.read(first, headers))
        ++first;
    if (first == from)
        headers.clear();
    const auto shown = m_order.stretch(headers, chunk, longestStretch);
    if (!shown)
        return {m_chunks.length(), {}, {}}; // not known: from here on every picture is decoded
    Stretch stretch;
    stretch.end = shown->size() < positions.size() ? positions[shown->size()] : m_chunks.length();
    stretch.frames.assign(static_cast<std::size_t>(stretch.end - from), -1);
    stretch.unreferenced.assign(stretch.frames.size(), false);
    for (std::size_t i = 0; i < shown->size(); ++i) {
        const auto& picture = (*shown)[i];
        if (picture.rank < 0)
            continue; // no picture
        const auto at = static_cast<std::size_t>(positions[i] - from);
        stretch.frames[at] = positions[static_cast<std::size_t>(picture.rank)];
        stretch.unreferenced[at] = !picture.reference;
    }
    return stretch;
}

} // namespace vfw
