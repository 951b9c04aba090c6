// AVIStreamGetFrameOpen, AVIStreamGetFrame, AVIStreamGetFrameClose: the surface over FrameReader.
#include "platform/vfw/FrameReader.h"
#include "platform/vfw/Handles.h"
#include "platform/vfw/StreamHandles.h"
#include "platform/vfw/avifile.h"

#include <new>

namespace {

vfw::HandleRegistry<IGetFrame>& frameReaders() {
    static vfw::HandleRegistry<IGetFrame> registry;
    return registry;
}

} // namespace

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted) {
    try {
        auto stream = vfw::streamFromHandle(pavi);
        if (!stream)
            return nullptr;
        std::shared_ptr<IGetFrame> reader = vfw::FrameReader::open(std::move(stream), lpbiWanted);
        return reader ? frameReaders().add(std::move(reader)) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* AVIStreamGetFrame(PGETFRAME pgf, LONG lPos) {
    try {
        const auto reader = frameReaders().find(pgf);
        // The DIB stays owned by the reader, which the registry keeps alive until the close.
        return reader ? const_cast<void*>(reader->getFrame(lPos)) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HRESULT AVIStreamGetFrameClose(PGETFRAME pgf) {
    if (!frameReaders().find(pgf))
        return AVIERR_BADHANDLE;
    frameReaders().release(pgf);
    return AVIERR_OK;
}
