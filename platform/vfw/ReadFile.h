// SPDX-License-Identifier: GPL-3.0-or-later
// A file opened for reading: its information and its streams. What its file handler's parser made
// of it (FileData) is never changed and is shared by every open of the same file; each open has
// streams of its own over it. Streams live on while anything holds them, also after the file.
#pragma once

#include "platform/vfw/IAVIFile.h"
#include "platform/vfw/ReadStream.h"

#include <memory>
#include <vector>

namespace vfw {

// A parsed file: immutable, so any thread may read it.
struct FileData {
    AVIFILEINFO info{};
    std::vector<std::shared_ptr<const StreamData>> streams;
};

class ReadFile final : public IAVIFile {
public:
    explicit ReadFile(std::shared_ptr<const FileData> data);

    AVIFILEINFO info() const override { return m_data->info; }
    // What this open shares with every other open of the same file.
    const std::shared_ptr<const FileData>& data() const { return m_data; }
    HRESULT getStream(std::shared_ptr<IAVIStream>& stream, DWORD type, LONG index) override;
    HRESULT createStream(std::shared_ptr<IAVIStream>&, const AVISTREAMINFO&) override {
        return AVIERR_READONLY;
    }

private:
    std::shared_ptr<const FileData> m_data;
    std::vector<std::shared_ptr<IAVIStream>> m_streams;
};

} // namespace vfw
