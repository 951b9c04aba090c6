// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the decoder through a stream: from a planned start, chunks sent in order (those whose
// pictures it neither shows nor keeps left out where the analyser says no other picture refers to
// them), each picture that comes out placed at its frame and kept as the cache policy says, until
// the frame asked for is there. A run goes on forward while requests stay ahead of it. Used from
// the frame reader's thread.
#pragma once

#include "platform/vfw/CachePolicy.h"
#include "platform/vfw/FrameCache.h"
#include "platform/vfw/RunPlanner.h"
#include "platform/vfw/StreamAnalyser.h"
#include "platform/vfw/decode/Decoder.h"

#include <deque>
#include <memory>
#include <stop_token>
#include <vector>

namespace vfw {

class DecoderRun {
public:
    DecoderRun(decode::Decoder& decoder, StreamChunks& chunks, StreamAnalyser& analyser,
               RunPlanner& planner, FrameCache& cache, CachePolicy& policy)
        : m_decoder(decoder)
        , m_chunks(chunks)
        , m_analyser(analyser)
        , m_planner(planner)
        , m_cache(cache)
        , m_policy(policy) {}

    // True when the run can go on to `frame` rather than start again.
    bool canContinue(LONG frame);
    void start(const RunPlan& plan);
    // Frame `frame`'s picture, the run going on until it comes out; null when none does, or when
    // `stop` is requested before it does (checked before each chunk: the run stays whole and
    // can go on).
    std::shared_ptr<const decode::Picture> decodeUntil(LONG frame, std::stop_token stop);
    // Frame `frame`'s picture from its chunk alone, by a decoder of pictures coded on their own.
    std::shared_ptr<const decode::Picture> decodeOne(LONG frame);
    // Pictures the decoder has delivered: what a test of the cache counts.
    std::size_t decodedPictures() const { return m_decoded; }

private:
    void feedNext();
    void accept(std::vector<decode::DecodedPicture>& pictures);
    // For the chunk just read: the frame its picture would be shown as, when the run neither keeps
    // nor shows that picture and no other picture refers to it, so that it need not be decoded.
    std::optional<LONG> unwantedPicture(LONG pos);
    // The first frame whose picture the run keeps.
    LONG keptFrom() const;

    decode::Decoder& m_decoder;
    StreamChunks& m_chunks;
    StreamAnalyser& m_analyser;
    RunPlanner& m_planner;
    FrameCache& m_cache;
    CachePolicy& m_policy;

    bool m_running = false;
    bool m_ended = false; // drained at the end of the stream
    LONG m_next = 0;      // the next chunk to send
    RunPlan m_plan;
    int m_skipSlots = 0;
    std::deque<LONG> m_slots; // frames the next trusted pictures are, in display order
    LONG m_lastAssigned = -1;
    LONG m_target = -1;
    std::shared_ptr<const decode::Picture> m_found;
    LONG m_keepFrom = -1; // pictures of earlier frames in this run are not kept; -1: not known yet
    std::size_t m_decoded = 0;
    std::vector<std::uint8_t> m_chunk; // the chunk being decoded
};

} // namespace vfw
