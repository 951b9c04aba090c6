// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/StreamAnalyser.h"

#include "platform/vfw/H264Analyser.h"
#include "platform/vfw/Mpeg4Analyser.h"
#include "platform/vfw/ProbedAnalyser.h"

namespace vfw {

// Picks the analyser that suits a decoder's bitstream and works out at which frame a chunk's
// picture is shown. shownAs() and previousSlot() rest on the virtual placed() and isDropped(),
// which a derived class can override; a plain bitstream gets the base class itself.
std::unique_ptr<StreamAnalyser> StreamAnalyser::make(const decode::Decoder& decoder,
                                                     StreamChunks& chunks) {
    switch (decoder.bitstream()) {
    case decode::Bitstream::Mpeg4Part2:
        return std::make_unique<Mpeg4Analyser>(decoder, chunks);
    case decode::Bitstream::H264:
        return std::make_unique<H264Analyser>(decoder, chunks);
    case decode::Bitstream::Hevc:
        return std::make_unique<ProbedAnalyser>(decoder, chunks);
    case decode::Bitstream::Plain:
        break;
    }
    return std::make_unique<StreamAnalyser>(decoder, chunks);
}

LONG StreamAnalyser::shownAs(LONG chunk) {
    if (chunk < 0)
        return inTurn;
    if (!m_decoder.reorders())
        return chunk;
    const LONG frame = placed(chunk);
    // Going in turn relies on counting pictures, so a chunk without one would shift those after
    // it. Once m_lostChunk is set, inTurn therefore becomes nowhere, while a frame placed() names
    // still stands.
    return frame == inTurn && m_lostChunk >= 0 ? nowhere : frame;
}

LONG StreamAnalyser::previousSlot(LONG pos) {
    while (--pos >= 0) {
        if (!isDropped(pos))
            return pos;
    }
    return -1;
}

} // namespace vfw
