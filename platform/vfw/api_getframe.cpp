// Placeholder until the frame reader lands: no frame can be decompressed yet.
#include "platform/vfw/avifile.h"

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM, LPBITMAPINFOHEADER) {
    return nullptr;
}

void* AVIStreamGetFrame(PGETFRAME, LONG) {
    return nullptr;
}

HRESULT AVIStreamGetFrameClose(PGETFRAME) {
    return AVIERR_UNSUPPORTED;
}
