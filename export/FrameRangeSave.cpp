// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/FrameRangeSave.h"

#include "export/BitmapWriters.h"
#include "export/FrameBitmap.h"
#include "platform/vcl/ProgressDialog.h"
#include "platform/vfw/decode/UsableCpus.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

std::string savedText(int Saved, std::int64_t Total) {
    return std::to_string(Saved) + " of " + std::to_string(Total) + " images were saved.";
}

} // namespace

// The padding width comes from `Last`, so names from one range sort in frame order.
std::string FrameFileName(const std::string& Chosen, std::int32_t Frame, std::int32_t Last) {
    const std::filesystem::path chosen(Chosen);
    const std::string digits = std::to_string(Frame);
    const std::size_t width = std::to_string(Last).size();
    // The comparison comes first because the subtraction is unsigned: a frame with more digits
    // than `Last` would wrap to a huge count. Frame 7 with `Last` 2999 gets 4 - 1 = 3 zeros.
    const std::string number =
        std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
    std::filesystem::path name = chosen.parent_path();
    name /= chosen.stem().string() + "_" + number + chosen.extension().string();
    return name.string();
}

FrameRangeOutcome SaveFrameRange(const std::string& Chosen, const AVIFILEINFO& FileInfo,
                                 PAVISTREAM Stream, std::int32_t From, std::int32_t To,
                                 const std::string& Caption) {
    // Widened before subtracting, since 0 to 2147483647 is one frame more than 32 bits hold.
    const std::int64_t Total = std::int64_t{To} - From + 1;
    FrameRenderer Renderer(Stream);
    vcl::TProgressDialog Progress(Caption, "images saved", static_cast<int>(Total));
    // Writing a file takes less than rendering it: a writer for every other CPU keeps up.
    const unsigned Cpus = vfw::decode::usableCpus();
    // One CPU halves to 0 and is raised to 1; sixteen halve to 8 and are cut to 4.
    const unsigned Threads = std::clamp(Cpus / 2, 1u, 4u);
    BitmapWriters Writers(Threads, Threads, &vcl::TProgressDialog::Wake);

    FrameRangeOutcome Outcome;
    const auto stopped = [&] {
        return Progress.Cancelled() || Writers.Failure();
    };
    for (std::int32_t Frame = From; Frame <= To; ++Frame) {
        Progress.ProcessMessages();
        if (stopped())
            break;
        FrameRenderer::Rendered Rendered = Renderer.Render(FileInfo, Frame, Writers.TakeWritten());
        if (!Rendered.Problem.empty()) {
            Outcome.FrameProblem = Rendered.Problem;
            break;
        }
        WriteJob Job{std::move(Rendered.Bitmap), FrameFileName(Chosen, Frame, To), Frame};
        // A refused push leaves the frame in `Job` to be offered again; a stop meanwhile abandons
        // it unwritten.
        while (!Writers.TryPush(Job) && !stopped()) {
            Progress.SetProgress(Writers.Written());
            Progress.WaitMessage(100ms);
        }
        Progress.SetProgress(Writers.Written());
    }
    // A frame that fails to render does not count as stopped, so the frames queued before it are
    // still written.
    if (stopped())
        Writers.DropWaiting();
    // Cancel can still arrive while the queue drains, hence the check on each pass. The results
    // below are read only after this, when the count is final.
    while (!Writers.Idle()) {
        if (Progress.Cancelled())
            Writers.DropWaiting();
        Progress.SetProgress(Writers.Written());
        Progress.WaitMessage(100ms);
    }
    Progress.SetProgress(Writers.Written());

    Outcome.Saved = Writers.Written();
    Outcome.Cancelled = Progress.Cancelled();
    // Both problems can be set at once: a write may fail while the frames before an unrenderable
    // one drain.
    if (const auto Failure = Writers.Failure())
        Outcome.WriteProblem = *Failure + ".\n" + savedText(Outcome.Saved, Total);
    if (!Outcome.FrameProblem.empty())
        Outcome.FrameProblem += "\n" + savedText(Outcome.Saved, Total);
    return Outcome;
}
