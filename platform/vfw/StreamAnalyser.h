// SPDX-License-Identifier: GPL-3.0-or-later
// What a video stream's own bitstream tells the frame reader beyond its index, one class for each
// codec family (this one for streams whose bitstream is not read, KeyFrameProbe's families in
// ProbedAnalyser and the two that reorder pictures in Mpeg4Analyser and H264Analyser): which
// chunks the index flags as key frames really are, which stand for frames the encoder dropped,
// how many pictures shown before a key frame follow it, where each picture the decoder delivers
// is shown, and which chunks a run need not decode at all. Owned by one frame reader and used
// from its thread; what it finds out about a chunk is kept for the reader's life, what a run
// tells for the run.
#pragma once

#include "platform/vfw/StreamChunks.h"
#include "platform/vfw/decode/Decoder.h"

#include <climits>
#include <deque>
#include <memory>
#include <optional>
#include <span>

namespace vfw {

// Where a run of the decoder that delivers a frame starts, which chunks' pictures it trusts, and
// how many leading pictures of that first trusted key frame it cannot show.
struct RunPlan {
    LONG start = 0;
    LONG trusted = 0;
    int leading = 0;
    LONG end = INT32_MAX; // the run drains the decoder once it has sent the chunks before this
};

// Where a run is, for an analyser that tells whether a chunk need be decoded.
struct RunState {
    const RunPlan& plan;
    const std::deque<LONG>& slots; // the frames the next pictures in turn go to, in order
    LONG keptFrom;                 // the first frame whose picture the run keeps
    LONG target;                   // the frame asked for
};

class StreamAnalyser {
public:
    // Where a picture is shown (shownAs): a frame, or one of these.
    static constexpr LONG inTurn = -1;  // the run's first frame still without a picture
    static constexpr LONG nowhere = -2; // not shown: where is not known

    // The analyser of the stream that `chunks` reads and `decoder` decodes.
    static std::unique_ptr<StreamAnalyser> make(const decode::Decoder& decoder,
                                                StreamChunks& chunks);

    StreamAnalyser(const decode::Decoder& decoder, StreamChunks& chunks)
        : m_decoder(decoder)
        , m_chunks(chunks) {}
    StreamAnalyser(const StreamAnalyser&) = delete;
    StreamAnalyser& operator=(const StreamAnalyser&) = delete;
    virtual ~StreamAnalyser() = default;

    // True for a dropped frame: an empty chunk, or one whose bitstream says it stands for a frame
    // the encoder dropped. It is not decoded and shows the picture before it.
    virtual bool isDropped(LONG pos) { return m_chunks.size(pos) <= 0; }
    // True when decoding can start at `pos`, a chunk the index flags as a key frame.
    virtual bool isRealKey(LONG) { return true; }
    // How many pictures that follow the key frame `key` in decode order are shown before it;
    // nothing when the bitstream does not tell.
    virtual std::optional<int> leadingPictures(LONG) { return 0; }

    // A run of the decoder starts.
    virtual void startRun(const RunPlan& plan) { m_plan = plan; }
    // The run read chunk `pos` and is about to decode it.
    virtual void read(LONG, std::span<const std::uint8_t>) {}
    // The frame the picture of chunk `pos`, just read, would be shown as, when no other picture
    // refers to it and the run may leave it out; nothing otherwise.
    virtual std::optional<LONG> unreferenced(LONG, std::span<const std::uint8_t>, const RunState&) {
        return std::nullopt;
    }
    // Where the picture of chunk `chunk` (-1: not known) is shown. A decoder that keeps the
    // chunks' order shows each at its own frame; for one that reorders, the bitstream tells where
    // it can (placed()), so that a picture the decoder makes nothing of leaves its own frame
    // empty; elsewhere pictures go in turn, or nowhere after a chunk that held no picture.
    LONG shownAs(LONG chunk);

protected:
    // For a decoder that reorders: the frame the bitstream says, nowhere when it leaves that
    // open, inTurn when it does not tell.
    virtual LONG placed(LONG) { return inTurn; }
    // The last position before `pos` whose chunk is not a dropped frame; -1 when none.
    LONG previousSlot(LONG pos);

    const decode::Decoder& m_decoder;
    StreamChunks& m_chunks;
    RunPlan m_plan;        // the run's
    LONG m_lostChunk = -1; // the run's first chunk that holds no picture; -1: none so far
};

} // namespace vfw
