// SPDX-License-Identifier: GPL-3.0-or-later
// Where the playback device's pictures go: the window it was attached to, at the destination
// rectangle. The device's worker hands each picture over as it falls due and never waits for it to
// be drawn; whatever draws does so on its own thread.
#pragma once

#include "platform/mci/Picture.h"
#include "platform/win/windef.h"

namespace mci {

class Presenter {
public:
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
    virtual ~Presenter() = default;

    // The window to draw into; HWND_NONE draws nowhere. While a range plays its picture is
    // shown there at once; otherwise the next play draws there. Any thread.
    virtual void setWindow(HWND window) = 0;
    // The destination in window coordinates, left, top, width and height. While a range plays
    // its picture moves there at once; otherwise the next play draws there. Any thread.
    virtual void setDestination(const RECT& destination) = 0;
    // Shows `picture` as soon as possible. A picture handed over earlier that has not reached the
    // screen yet is dropped: returns how many were (0 or 1). Any thread.
    virtual int present(SharedPicture picture) = 0;
    // The range has ended: what was drawn stays, and is the window's to paint over; a picture
    // handed over and not drawn yet still is. Any thread.
    virtual void rest() = 0;
};

} // namespace mci
