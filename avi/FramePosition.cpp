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

    const std::int32_t FrameTimeMs = AVIStreamSampleToTime(VideoStream, CurrentFrame);
    const auto TimeMinutes = static_cast<std::int32_t>(FrameTimeMs / 60000.0);
    const auto TimeSeconds = static_cast<std::int32_t>(FrameTimeMs / 1000.0);

    const std::string readout = " FRAME:" + std::to_string(CurrentFrame) +
                                " TIME: " + std::to_string(TimeMinutes) + ":" +
                                std::to_string(TimeSeconds);
    if (DisplayLabel->Caption() != readout)
        DisplayLabel->SetCaption(readout);
}
