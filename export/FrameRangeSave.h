// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a range of frames as numbered bitmap files, each byte for byte what saving that frame
// alone writes.
//
// The frames are rendered in order on the user-interface thread by one FrameRenderer, so that its
// reader decodes forward, and written on writer threads, a few frames in flight at most, so that
// memory stays flat over any length of range. Every file is written to a temporary file beside it
// and renamed into place once whole. A modal progress window shows the count and the time left
// while the range is written, and its Cancel stops the range within a frame: the files already
// written stay, the frames waiting to be written are dropped. User-interface thread only.
#pragma once

#include "platform/vfw/avifile.h"

#include <cstdint>
#include <string>

// The name frame `Frame` of a range whose last frame is `Last` is saved under: `Chosen` with "_"
// and the frame number, zero-padded to the digits of `Last`, before the extension of its file
// name ("shot.bmp", frame 7 of a range up to 2999: "shot_0007.bmp"; "take" gives "take_0007").
std::string FrameFileName(const std::string& Chosen, std::int32_t Frame, std::int32_t Last);

struct FrameRangeOutcome {
    // Files written whole.
    int Saved = 0;
    bool Cancelled = false;
    // What stopped the range, for the user, each followed by how many files were written: a frame
    // that could not be rendered (FrameRenderer's Problem), or a file that could not be created or
    // written, with the system's reason. Empty when nothing did.
    std::string FrameProblem;
    std::string WriteProblem;
};

// Saves frames `From` to `To` (both included, From <= To, all in the stream) of `Stream` as
// FrameFileName(Chosen, frame, To), rendered as FrameBitmap renders them, behind a progress window
// titled `Caption`. A frame that cannot be rendered stops the range at that frame, the frames
// before it written; a file that cannot be written stops it at once.
FrameRangeOutcome SaveFrameRange(const std::string& Chosen, const AVIFILEINFO& FileInfo,
                                 PAVISTREAM Stream, std::int32_t From, std::int32_t To,
                                 const std::string& Caption);
