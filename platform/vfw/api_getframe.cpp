// SPDX-License-Identifier: GPL-3.0-or-later
// AVIStreamGetFrameOpen, AVIStreamGetFrame, AVIStreamGetFrameClose: the surface over FrameReader.
// No exception leaves these functions.
#include "platform/vfw/ApiGuard.h"
#include "platform/vfw/FrameReader.h"
#include "platform/vfw/Handles.h"
#include "platform/vfw/StreamHandles.h"
#include "platform/vfw/avifile.h"

using vfw::FrameReaders;

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted) {
    return vfw::guardedValue(PGETFRAME{nullptr}, [&]() -> PGETFRAME {
        auto stream = vfw::streamFromHandle(pavi);
        if (!stream)
            return nullptr;
        std::shared_ptr<IGetFrame> reader = vfw::FrameReader::open(std::move(stream), lpbiWanted);
        return reader ? FrameReaders::add(std::move(reader)) : nullptr;
    });
}

void* AVIStreamGetFrame(PGETFRAME pgf, LONG lPos) {
    return vfw::guardedValue(static_cast<void*>(nullptr), [&]() -> void* {
        const auto reader = FrameReaders::find(pgf);
        // The DIB stays owned by the reader, which the handle keeps alive until the close.
        return reader ? const_cast<void*>(reader->getFrame(lPos)) : nullptr;
    });
}

HRESULT AVIStreamGetFrameClose(PGETFRAME pgf) {
    return vfw::guarded([&] {
        // A reader has one reference: its handle ends here.
        return FrameReaders::release(pgf) ? AVIERR_OK : AVIERR_BADHANDLE;
    });
}
