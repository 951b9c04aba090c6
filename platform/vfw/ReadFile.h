// A file opened for reading: its information and its streams, made once by a file handler's
// parser and never changed. Streams live on while anything holds them, also after the file.
#pragma once

#include "platform/vfw/IAVIFile.h"

#include <memory>
#include <vector>

namespace vfw {

class ReadFile final : public IAVIFile {
public:
    ReadFile(AVIFILEINFO info, std::vector<std::shared_ptr<IAVIStream>> streams)
        : m_info(info)
        , m_streams(std::move(streams)) {}

    AVIFILEINFO info() const override { return m_info; }
    HRESULT getStream(std::shared_ptr<IAVIStream>& stream, DWORD type, LONG index) override;
    HRESULT createStream(std::shared_ptr<IAVIStream>&, const AVISTREAMINFO&) override {
        return AVIERR_READONLY;
    }

private:
    AVIFILEINFO m_info;
    std::vector<std::shared_ptr<IAVIStream>> m_streams;
};

} // namespace vfw
