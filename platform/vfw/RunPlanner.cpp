// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/RunPlanner.h"

#include <algorithm>

namespace vfw {

RunPlan RunPlanner::planFor(LONG frame) {
    const LONG key = keyAtOrBefore(frame);
    const auto leading = m_analyser.leadingPictures(key);
    if (key == 0 || (leading && frame >= key + *leading))
        return {key, key, key == 0 ? 0 : *leading};
    // The frame is one of the key frame's leading pictures, or the bitstream does not tell how
    // many it has: start one GOP earlier, where the references those pictures need are decoded.
    const LONG previous = keyAtOrBefore(key - 1);
    if (const auto previousLeading = m_analyser.leadingPictures(previous))
        return {previous, previous, *previousLeading};
    return {previous, key, 0};
}

RunPlan RunPlanner::planBackwardStep(LONG frame, int inFlight) {
    RunPlan plan = planFor(std::max<LONG>(0, frame - inFlight + 1));
    plan.end = frame + 1;
    return plan;
}

LONG RunPlanner::keyAtOrBefore(LONG pos) {
    while (pos > 0) {
        const LONG key = m_chunks.flaggedKeyAtOrBefore(pos);
        if (key < 0)
            return 0;
        if (!m_analyser.isDropped(key) && m_analyser.isRealKey(key))
            return key;
        pos = key - 1;
    }
    return 0;
}

} // namespace vfw
