// SPDX-License-Identifier: GPL-3.0-or-later
// Positioning on a frame and the frame readout.
#include "app/Unit1.h"

#include <string>

void TExtractWnd::GoToFrame(std::int32_t Frame) {
    // Without a video stream there is nothing to clamp against and no time to show.
    if (!HasVideo || !VideoStream) {
        if (!DisplayLabel->Caption().empty())
            DisplayLabel->SetCaption("");
        return;
    }

    const std::int32_t Last = AVIStreamLength(VideoStream) - 1;
    if (Frame > Last)
        Frame = Last;
    if (Frame < 0)
        Frame = 0;
    CurrentFrame = Frame;

    CurrentDib = FrameReader
                     ? static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(FrameReader, CurrentFrame))
                     : nullptr;

    const std::string readout = FrameReadout(':', CurrentFrame);
    if (DisplayLabel->Caption() != readout)
        DisplayLabel->SetCaption(readout);
}

std::string TExtractWnd::FrameReadout(char Mark, std::int32_t Frame) const {
    // Whole minutes and the total of whole seconds, both truncated toward zero.
    const std::int32_t FrameTimeMs = AVIStreamSampleToTime(VideoStream, Frame);
    return " FRAME" + std::string(1, Mark) + std::to_string(Frame) +
           " TIME: " + std::to_string(FrameTimeMs / 60000) + ":" +
           std::to_string(FrameTimeMs / 1000);
}
