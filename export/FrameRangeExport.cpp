// SPDX-License-Identifier: GPL-3.0-or-later
// Image > Save Images From thou To and Save All N Images: every frame of the range as a numbered
// bitmap file.
#include "app/Unit1.h"
#include "export/FrameRangeSave.h"

#include <string>

namespace {

// Runs `Dialog` titled "Save `What`" and saves frames `From` to `To` under the name chosen, behind
// a progress window titled "Saving `What`"; a range that is not one of the movie's frames is told,
// and nothing is written.
void SaveFrames(vcl::TSaveDialog* Dialog, const AVIFILEINFO& FileInfo, PAVISTREAM Stream,
                std::int32_t From, std::int32_t To, const std::string& What) {
    const std::int32_t Length = AVIStreamLength(Stream);
    if (From > To)
        throw vcl::Exception("From frame " + std::to_string(From) + " is after To frame " +
                             std::to_string(To) + "; no images were saved");
    if (From < 0 || To >= Length)
        throw vcl::Exception("Frames " + std::to_string(From) + " thou " + std::to_string(To) +
                             " are not all in the movie, whose frames are 0 to " +
                             std::to_string(Length - 1) + "; no images were saved");
    Dialog->SetTitle("Save " + What);
    Dialog->SetFileName("*.BMP");
    if (!Dialog->Execute() || Dialog->FileName().empty())
        return;
    const FrameRangeOutcome Outcome =
        SaveFrameRange(Dialog->FileName(), FileInfo, Stream, From, To, "Saving " + What);
    // As Save Image tells them: a frame without a picture in a message, a file that could not be
    // written in the error box.
    if (!Outcome.FrameProblem.empty())
        vcl::ShowMessage(Outcome.FrameProblem);
    if (!Outcome.WriteProblem.empty())
        throw vcl::Exception(Outcome.WriteProblem);
}

} // namespace

void TExtractWnd::SaveXtoYmenuClick(vcl::TObject*) {
    if (!VideoStream)
        return;
    const std::int32_t From = FromEdit->Value();
    const std::int32_t To = ToEdit->Value();
    SaveFrames(SaveFrameDlg, FileInfo, VideoStream, From, To,
               "Images " + std::to_string(From) + " thou " + std::to_string(To));
}

void TExtractWnd::SaveAllmenuClick(vcl::TObject*) {
    if (!VideoStream)
        return;
    const std::int32_t Length = AVIStreamLength(VideoStream);
    if (Length <= 0)
        throw vcl::Exception("The movie has no frames; no images were saved");
    SaveFrames(SaveFrameDlg, FileInfo, VideoStream, 0, Length - 1,
               "All " + std::to_string(Length) + " Images");
}
