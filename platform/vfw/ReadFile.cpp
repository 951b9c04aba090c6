/*
 * Picks a stream by counting `index` down over the streams that match `type`, so the index is a
 * rank within that type.
 */
#include "platform/vfw/ReadFile.h"

namespace vfw {

HRESULT ReadFile::getStream(std::shared_ptr<IAVIStream>& stream, DWORD type, LONG index) {
    stream.reset();
    if (index < 0)
        return AVIERR_NODATA;
    for (const auto& candidate : m_streams) {
        if (type != 0 && candidate->info().fccType != type)
            continue;
        if (index-- == 0) {
            stream = candidate;
            return AVIERR_OK;
        }
    }
    return AVIERR_NODATA;
}

} // namespace vfw
