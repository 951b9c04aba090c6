// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser of H.264 streams: IDR pictures are the real key frames, closing their GOPs; the
// picture order counts of a stretch from one IDR picture to the next tell where each of its
// pictures is shown; and a run leaves out the pictures with nal_ref_idc 0 that it neither shows
// nor keeps. Stretches whose order is not known take their pictures in turn.
#pragma once

#include "platform/vfw/ProbedAnalyser.h"
#include "platform/vfw/decode/PictureOrder.h"

#include <map>
#include <vector>

namespace vfw {

class H264Analyser final : public ProbedAnalyser {
public:
    H264Analyser(const decode::Decoder& decoder, StreamChunks& chunks);

    void startRun(const RunPlan& plan) override;
    std::optional<LONG> unreferenced(LONG pos, std::span<const std::uint8_t> chunk,
                                     const RunState& run) override;

protected:
    LONG placed(LONG chunk) override;

private:
    // The pictures from an IDR chunk up to the next: where each chunk's picture is shown.
    struct Stretch {
        LONG end = 0;             // the next IDR chunk; for a stretch not ranked, the stream's end
        std::vector<LONG> frames; // by chunk from the stretch's start: its frame, -1 for none
        std::vector<bool> unreferenced; // by chunk: no other picture refers to its picture
    };
    // Ranks the stretches from the run's start up to the one that holds `pos`, which starts at
    // m_stretchFrom.
    const Stretch& rankStretchesTo(LONG pos);
    // The stretch from the IDR chunk `from`; not ranked (frames empty) when its order is not
    // known.
    Stretch rankStretch(LONG from);

    decode::PictureOrder m_order;
    std::map<LONG, Stretch> m_stretches; // by the IDR chunk each starts at
    LONG m_stretchFrom = 0;              // the stretch ranked last in this run
};

} // namespace vfw
