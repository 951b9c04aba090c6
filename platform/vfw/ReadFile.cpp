// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/ReadFile.h"

namespace vfw {

ReadFile::ReadFile(std::shared_ptr<const FileData> data)
    : m_data(std::move(data)) {
    // The streams are made once here, so asking this open twice for one stream gives the same
    // object.
    m_streams.reserve(m_data->streams.size());
    for (const auto& stream : m_data->streams)
        m_streams.push_back(std::make_shared<ReadStream>(stream));
}

HRESULT ReadFile::getStream(std::shared_ptr<IAVIStream>& stream, DWORD type, LONG index) {
    stream.reset();
    if (index < 0)
        return AVIERR_NODATA;
    for (const auto& candidate : m_streams) {
        if (type != 0 && candidate->info().fccType != type)
            continue;
        // `index` counts down only on streams that pass the type filter: in video, audio, video,
        // index 1 of type video is the third stream.
        if (index-- == 0) {
            stream = candidate;
            return AVIERR_OK;
        }
    }
    return AVIERR_NODATA;
}

} // namespace vfw
