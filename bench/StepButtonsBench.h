// SPDX-License-Identifier: GPL-3.0-or-later
// Holding the main form's step buttons: a mouse press on the forward button runs the program's
// press-and-hold loop (ProcessMessages, GoToFrame, DisplayPaint) from frame 0 until the release,
// delivered once the readout reaches frame 298, ends it on 299; the backward button runs from 299
// to 0 the same way. Each is compared with the frame reader's own rate over the same frames of the
// same movie, measured in turn with it.
#pragma once

#include "bench/BenchMedia.h"
#include "bench/Benchmark.h"
#include "bench/SteppingBench.h"

namespace bench {

// One hold of a step button.
struct HoldRun {
    double framesPerSecond = 0;
    double slowestStepMs = 0;
    int lastFrame = -1;  // the frame the readout showed when the loop ended
    long pageFaults = 0; // minor page faults from the press until the loop ended
};

class StepButtonsBench : public Benchmark {
public:
    StepButtonsBench(const Movie& movie, std::string path, int frames);
    // The program and the frame reader alike: the reader is the reference, not a peer tool.
    void runOurs() override;
    void runPeers() override {}
    void report(const Report& report) const override;

private:
    Movie m_movie;
    std::string m_path;
    int m_frames;
    HoldRun m_forward;
    HoldRun m_backward;
    SteppingRun m_readerForward;
    SteppingRun m_readerBackward;
    std::string m_failure = "not run";
};

} // namespace bench
