// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser of MPEG-4 Part 2 streams: I-VOPs are the real key frames; not-coded VOPs that VfW
// encoders write stand for dropped frames; the B-VOPs after a key frame are its leading pictures;
// a B-VOP is shown in the slot before its own and a reference in the slot before the next
// reference; and a run leaves out the B-VOPs it neither shows nor keeps, no other picture
// referring to them. Streams with DivX's packed B-frames, which the decoder's unpacking filter
// reorders, keep every picture and take their pictures in turn.
#pragma once

#include "platform/vfw/ProbedAnalyser.h"

#include <map>

namespace vfw {

class Mpeg4Analyser final : public ProbedAnalyser {
public:
    using ProbedAnalyser::ProbedAnalyser;

    bool isDropped(LONG pos) override;
    void startRun(const RunPlan& plan) override;
    void read(LONG pos, std::span<const std::uint8_t> chunk) override;
    std::optional<LONG> unreferenced(LONG pos, std::span<const std::uint8_t> chunk,
                                     const RunState& run) override;

protected:
    LONG placed(LONG chunk) override;

private:
    // The type of the first VOP of chunk `pos`; nothing without one.
    std::optional<decode::PictureType> firstVop(LONG pos);

    std::map<LONG, bool> m_dropVerdicts; // chunks small enough to be dropped frames
    bool m_scanningVops = false;         // every chunk of the run so far was scanned for its VOPs
    std::map<LONG, std::optional<decode::PictureType>> m_runVops; // read in this run
};

} // namespace vfw
