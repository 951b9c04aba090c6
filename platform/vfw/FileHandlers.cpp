// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/FileHandlers.h"

#include "platform/vfw/AviReader.h"
#include "platform/vfw/AviWriter.h"
#include "platform/vfw/ReadFile.h"
#include "platform/vfw/WaveReader.h"
#include "platform/vfw/WaveWriter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace vfw {

namespace {

// The files opened for reading that some open still holds, by what they are: a file opened again
// while it is open (the program's open and the playback device's of the same movie) is parsed
// and indexed once. Any thread.
class ParsedFiles {
public:
    std::shared_ptr<const FileData> find(const riff::FileIdentity& identity, bool wave) {
        const std::lock_guard lock(m_mutex);
        const auto it = m_files.find({identity, wave});
        // An entry whose file has been let go locks to null, so the caller sees it as absent and
        // parses again.
        return it == m_files.end() ? nullptr : it->second.lock();
    }

    void add(const riff::FileIdentity& identity, bool wave,
             const std::shared_ptr<const FileData>& file) {
        const std::lock_guard lock(m_mutex);
        // Files let go of meanwhile leave their entries.
        std::erase_if(m_files, [](const auto& entry) { return entry.second.expired(); });
        // Two threads that both missed may each parse the file; the later entry replaces the
        // earlier, whose data lives on with its own holders.
        m_files[{identity, wave}] = file;
    }

private:
    std::mutex m_mutex;
    // Weak, so that the map keeps no file alive. The handler is part of the key because one file
    // can be reached by names that choose different handlers.
    std::map<std::pair<riff::FileIdentity, bool>, std::weak_ptr<const FileData>> m_files;
};

ParsedFiles& parsedFiles() {
    static ParsedFiles files;
    return files;
}

} // namespace

bool isWaveName(const std::string& path) {
    constexpr std::string_view extension = ".wav";
    // Keeps the subtraction below within the string.
    if (path.size() < extension.size())
        return false;
    // Only the path's characters are lowered: "CLIP.WAV" matches. The cast matters because tolower
    // is undefined for negative char values, as bytes beyond ASCII can be.
    return std::equal(
        extension.begin(), extension.end(), path.end() - extension.size(),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

HRESULT openSource(std::shared_ptr<const riff::ByteSource> source, bool wave,
                   std::shared_ptr<const FileData>& file) {
    return wave ? openWave(std::move(source), file) : openAvi(std::move(source), file);
}

HRESULT openForReading(const std::string& path, std::shared_ptr<IAVIFile>& file) {
    file.reset();
    riff::FileIdentity identity;
    // The identity comes with the opened source, so the lookup goes by the file itself and not by
    // its path.
    auto source = riff::openFileSource(path, &identity);
    if (!source)
        return AVIERR_FILEOPEN;
    const bool wave = isWaveName(path);
    std::shared_ptr<const FileData> data = parsedFiles().find(identity, wave);
    if (!data) {
        // Parsing runs outside the map's lock, so a long one does not hold up other opens. A
        // failure returns before anything is added.
        const HRESULT hr = openSource(std::move(source), wave, data);
        if (hr != AVIERR_OK)
            return hr;
        parsedFiles().add(identity, wave, data);
    }
    // Each open gets its own ReadFile over the shared data, and holding it keeps the map's entry
    // usable.
    file = std::make_shared<ReadFile>(std::move(data));
    return AVIERR_OK;
}

HRESULT createForWriting(const std::string& path, std::shared_ptr<IAVIFile>& file) {
    // Cleared first, so a failed create leaves the caller with null.
    file.reset();
    auto out = riff::OutputFile::create(path);
    if (!out)
        return AVIERR_FILEOPEN;
    if (isWaveName(path))
        file = std::make_shared<WaveWriter>(std::move(out));
    else
        file = std::make_shared<AviWriter>(std::move(out));
    return AVIERR_OK;
}

} // namespace vfw
