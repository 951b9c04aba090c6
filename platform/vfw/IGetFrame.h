// SPDX-License-Identifier: GPL-3.0-or-later
// The object behind a PGETFRAME: a frame reader that decodes the pictures of one video stream.
//
// Used from one thread at a time. The reader shares its stream, so the stream stays open while
// the reader lives.
#pragma once

#include "platform/win/windef.h"

struct IGetFrame {
    IGetFrame() = default;
    IGetFrame(const IGetFrame&) = delete;
    IGetFrame& operator=(const IGetFrame&) = delete;
    virtual ~IGetFrame() = default;

    // The packed DIB (header, colour table, bits) of frame `pos`, owned by the reader and valid
    // until the next call or the reader's end; null when the frame cannot be decoded.
    virtual const void* getFrame(LONG pos) = 0;
};
