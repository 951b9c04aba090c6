// SPDX-License-Identifier: GPL-3.0-or-later
// Where a run of the decoder that delivers a frame starts: at the last key frame at or before it
// that the bitstream confirms, or a GOP earlier for the leading pictures of an open GOP. Used
// from the frame reader's thread.
#pragma once

#include "platform/vfw/StreamAnalyser.h"

namespace vfw {

class RunPlanner {
public:
    RunPlanner(StreamAnalyser& analyser, StreamChunks& chunks)
        : m_analyser(analyser)
        , m_chunks(chunks) {}

    RunPlan planFor(LONG frame);
    // One step back to `frame` through pictures coded on their own: as many as the decoder works
    // on at once (`inFlight`) are decoded together, ending at the frame, so that the next steps
    // back find them.
    RunPlan planBackwardStep(LONG frame, int inFlight);
    // The last key frame at or before `pos` that decoding can start at; 0 when none.
    LONG keyAtOrBefore(LONG pos);

private:
    StreamAnalyser& m_analyser;
    StreamChunks& m_chunks;
};

} // namespace vfw
