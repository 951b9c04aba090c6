// AVIStreamGetFrameOpen, AVIStreamGetFrame, AVIStreamGetFrameClose: the surface over FrameReader.
// No exception leaves these functions.
#include "platform/vfw/ApiGuard.h"
#include "platform/vfw/FrameReader.h"
#include "platform/vfw/Handles.h"
#include "platform/vfw/StreamHandles.h"
#include "platform/vfw/avifile.h"

namespace {

vfw::HandleRegistry<IGetFrame>& frameReaders() {
    static vfw::HandleRegistry<IGetFrame> registry;
    return registry;
}

} // namespace

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted) {
    return vfw::guardedValue(PGETFRAME{nullptr}, [&]() -> PGETFRAME {
        auto stream = vfw::streamFromHandle(pavi);
        if (!stream)
            return nullptr;
        std::shared_ptr<IGetFrame> reader = vfw::FrameReader::open(std::move(stream), lpbiWanted);
        return reader ? frameReaders().add(std::move(reader)) : nullptr;
    });
}

void* AVIStreamGetFrame(PGETFRAME pgf, LONG lPos) {
    return vfw::guardedValue(static_cast<void*>(nullptr), [&]() -> void* {
        const auto reader = frameReaders().find(pgf);
        // The DIB stays owned by the reader, which the registry keeps alive until the close.
        return reader ? const_cast<void*>(reader->getFrame(lPos)) : nullptr;
    });
}

HRESULT AVIStreamGetFrameClose(PGETFRAME pgf) {
    return vfw::guarded([&] {
        if (!frameReaders().find(pgf))
            return AVIERR_BADHANDLE;
        frameReaders().release(pgf);
        return AVIERR_OK;
    });
}
