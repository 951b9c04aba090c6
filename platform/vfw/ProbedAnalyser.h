// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser of a stream whose chunks KeyFrameProbe reads: real key frames and leading
// pictures from the bitstream (for H.265 no more), and chunks whose data holds no picture at all.
#pragma once

#include "platform/vfw/StreamAnalyser.h"
#include "platform/vfw/decode/KeyFrameProbe.h"

#include <map>

namespace vfw {

class ProbedAnalyser : public StreamAnalyser {
public:
    ProbedAnalyser(const decode::Decoder& decoder, StreamChunks& chunks);

    bool isRealKey(LONG pos) override;
    std::optional<int> leadingPictures(LONG key) override;
    void startRun(const RunPlan& plan) override;
    void read(LONG pos, std::span<const std::uint8_t> chunk) override;

protected:
    // Gives the probe the stream's headers that the first chunk carries in band, once.
    void readStreamHeaders();

    decode::KeyFrameProbe m_probe;

private:
    std::map<LONG, bool> m_keyVerdicts;
    std::map<LONG, std::optional<int>> m_leading;
    bool m_headersRead = false; // the probe has seen the stream's first chunk
};

} // namespace vfw
