// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/ProbedAnalyser.h"

#include "platform/win/DibHeader.h"

namespace vfw {

ProbedAnalyser::ProbedAnalyser(const decode::Decoder& decoder, StreamChunks& chunks)
    : StreamAnalyser(decoder, chunks)
    , m_probe(decoder.bitstream(), win::dibExtraData(chunks.format())) {}

bool ProbedAnalyser::isRealKey(LONG pos) {
    if (const auto it = m_keyVerdicts.find(pos); it != m_keyVerdicts.end())
        return it->second;
    std::vector<std::uint8_t> chunk;
    // A chunk that cannot be read is no key frame, but one the probe cannot judge counts as one.
    // Either verdict is kept for later calls.
    const bool key = m_chunks.read(pos, chunk) && m_probe.isKeyFrame(chunk).value_or(true);
    m_keyVerdicts[pos] = key;
    return key;
}

std::optional<int> ProbedAnalyser::leadingPictures(LONG key) {
    if (key == 0)
        return 0;
    if (const auto it = m_leading.find(key); it != m_leading.end())
        return it->second;
    std::optional<int> leading;
    std::vector<std::uint8_t> chunk;
    if (m_chunks.read(key, chunk)) {
        // Hands the probe the chunk `i` places after the key, or nothing past the stream's end or
        // on a failed read.
        const auto after = [&](int i) -> std::optional<std::vector<std::uint8_t>> {
            std::vector<std::uint8_t> next;
            if (key + i >= m_chunks.length() || !m_chunks.read(key + i, next))
                return std::nullopt;
            return next;
        };
        leading = m_probe.leadingPictures(chunk, after);
    }
    // An unknown answer is stored too, so the chunks are not read again for it.
    m_leading[key] = leading;
    return leading;
}

void ProbedAnalyser::startRun(const RunPlan& plan) {
    StreamAnalyser::startRun(plan);
    m_lostChunk = -1;
}

void ProbedAnalyser::read(LONG pos, std::span<const std::uint8_t> chunk) {
    // Notes only the first chunk without a picture from m_plan.trusted on; once it is set, no
    // further chunk is probed until startRun puts it back to -1.
    if (m_lostChunk < 0 && pos >= m_plan.trusted && m_decoder.reorders() &&
        !m_probe.carriesPicture(chunk))
        m_lostChunk = pos;
}

void ProbedAnalyser::readStreamHeaders() {
    if (m_headersRead)
        return;
    // The VOL header: in the extra data, or in band in the first chunk.
    m_headersRead = true;
    std::vector<std::uint8_t> chunk;
    // Chunks that cannot be read are passed over; the first readable one ends the search.
    for (LONG first = 0; first < m_chunks.length(); ++first) {
        if (m_chunks.read(first, chunk)) {
            m_probe.readStreamHeaders(chunk);
            break;
        }
    }
}

} // namespace vfw
