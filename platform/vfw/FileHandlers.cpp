/*
 * Picks the WAVE or the AVI handler from a file's name and opens or creates the file with it.
 * Opening goes through openSource, which takes the choice as a flag and so also serves data that
 * has no name.
 */
#include "platform/vfw/FileHandlers.h"

#include "platform/vfw/AviReader.h"
#include "platform/vfw/AviWriter.h"
#include "platform/vfw/WaveReader.h"
#include "platform/vfw/WaveWriter.h"

#include <algorithm>
#include <cctype>

namespace vfw {

bool isWaveName(const std::string& path) {
    constexpr std::string_view extension = ".wav";
    if (path.size() < extension.size())
        return false;
    // Compares the last four characters. Only the path's side is lowered, so the extension above
    // must be in lower case; the cast keeps negative char values away from tolower.
    return std::equal(
        extension.begin(), extension.end(), path.end() - extension.size(),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

HRESULT openSource(std::shared_ptr<const riff::ByteSource> source, bool wave,
                   std::shared_ptr<IAVIFile>& file) {
    return wave ? openWave(std::move(source), file) : openAvi(std::move(source), file);
}

HRESULT openForReading(const std::string& path, std::shared_ptr<IAVIFile>& file) {
    file.reset();
    auto source = riff::openFileSource(path);
    if (!source)
        return AVIERR_FILEOPEN;
    return openSource(std::move(source), isWaveName(path), file);
}

HRESULT createForWriting(const std::string& path, std::shared_ptr<IAVIFile>& file) {
    // Cleared first, so a failure does not leave the caller with an earlier file.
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
