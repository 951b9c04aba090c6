// SPDX-License-Identifier: GPL-3.0-or-later
// The AVIFile surface: argument checks, output parameters cleared before anything can fail,
// handles looked up in the handle table, and the call forwarded to the file or stream object.
// No exception leaves these functions.
#include "platform/vfw/ApiGuard.h"
#include "platform/vfw/FileHandlers.h"
#include "platform/vfw/Handles.h"
#include "platform/vfw/IAVIFile.h"
#include "platform/vfw/ReturnMemory.h"
#include "platform/vfw/StreamHandles.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vfw {
namespace {

// Implements the C-style file and stream calls over two handle tables, AviFiles and AviStreams. A
// typical call checks its arguments, turns the handle into a shared pointer and forwards to the
// object, which that pointer keeps alive for the length of the call even if the handle is released
// meanwhile. Opening a file or getting a stream goes the other way: the new object is moved into
// its table and the caller gets the handle. copyRecord serves the info calls, cutting a record to
// the size the caller gave.
template <class Record>
void copyRecord(const Record& record, void* out, LONG size) {
    std::memcpy(out, &record, std::min<std::size_t>(static_cast<std::size_t>(size), sizeof record));
}

// Sample times in milliseconds: the start of sample `sample`, floor(sample * scale * 1000 / rate).
std::int64_t sampleStartMs(std::int64_t sample, const AVISTREAMINFO& info) {
    // The product can need more than 64 bits (31 for the sample, 32 for the scale, 10 for the
    // 1000), hence __int128. The caller has to rule out a rate of 0 first. With scale 1001 and
    // rate 30000, sample 1 gives 1001000 / 30000 = 33 ms.
    const __int128 ms = static_cast<__int128>(sample) * info.dwScale * 1000 / info.dwRate;
    return static_cast<std::int64_t>(ms);
}

} // namespace

std::shared_ptr<IAVIStream> streamFromHandle(PAVISTREAM stream) {
    return AviStreams::find(stream);
}

} // namespace vfw

using vfw::AviFiles;
using vfw::AviStreams;

// Does nothing: no call here checks that it ran.
void AVIFileInit() {}

void AVIFileExit() {}

// Opens a file for reading, or creates one when a write mode comes with OF_CREATE. The handler
// argument is ignored. *ppfile stays null unless AVIERR_OK is returned.
HRESULT AVIFileOpen(PAVIFILE* ppfile, const char* szFile, UINT uMode, const CLSID*) {
    if (ppfile == nullptr)
        return AVIERR_BADPARAM;
    *ppfile = nullptr;
    if (szFile == nullptr)
        return AVIERR_BADPARAM;
    return vfw::guarded([&] {
        std::shared_ptr<IAVIFile> file;
        // OF_READ is 0 and cannot be tested for, so reading is the lack of both write bits.
        const bool write = (uMode & (OF_WRITE | OF_READWRITE)) != 0;
        HRESULT hr = AVIERR_OK;
        if (!write)
            hr = vfw::openForReading(szFile, file);
        else if ((uMode & OF_CREATE) != 0)
            hr = vfw::createForWriting(szFile, file);
        else
            hr = AVIERR_UNSUPPORTED; // files are never changed in place
        if (hr != AVIERR_OK)
            return hr;
        *ppfile = AviFiles::add(std::move(file));
        return *ppfile ? AVIERR_OK : AVIERR_MEMORY;
    });
}

DWORD AVIFileAddRef(PAVIFILE pfile) {
    return vfw::guardedValue(0, [&] { return AviFiles::addRef(pfile); });
}

DWORD AVIFileRelease(PAVIFILE pfile) {
    return vfw::guardedValue(0, [&] {
        const std::optional<DWORD> left = AviFiles::release(pfile);
        // An empty optional does not equal 0, so a release that yields no count skips this, even
        // though the caller gets 0 either way.
        if (left == 0u)
            vfw::returnFreedMemory(); // the movie's index, pictures and decoders, once all are gone
        return left.value_or(0);
    });
}

HRESULT AVIFileInfo(PAVIFILE pfile, AVIFILEINFO* pfi, LONG lSize) {
    if (pfi == nullptr || lSize < 0)
        return AVIERR_BADPARAM;
    // Clears no more than the caller's size, and before the handle is looked up, so that a failure
    // leaves zeros. A size of 44 gets the eleven DWORD fields and no szFileType; one above 108 has
    // only 108 bytes written.
    std::memset(pfi, 0, std::min<std::size_t>(static_cast<std::size_t>(lSize), sizeof *pfi));
    return vfw::guarded([&] {
        const auto file = AviFiles::find(pfile);
        if (!file)
            return AVIERR_BADHANDLE;
        vfw::copyRecord(file->info(), pfi, lSize);
        return AVIERR_OK;
    });
}

HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam) {
    if (ppavi == nullptr)
        return AVIERR_BADPARAM;
    *ppavi = nullptr;
    return vfw::guarded([&] {
        const auto file = AviFiles::find(pfile);
        if (!file)
            return AVIERR_BADHANDLE;
        std::shared_ptr<IAVIStream> stream;
        const HRESULT hr = file->getStream(stream, fccType, lParam);
        if (hr != AVIERR_OK)
            return hr;
        *ppavi = AviStreams::add(std::move(stream));
        return *ppavi ? AVIERR_OK : AVIERR_MEMORY;
    });
}

HRESULT AVIFileCreateStream(PAVIFILE pfile, PAVISTREAM* ppavi, AVISTREAMINFO* psi) {
    if (ppavi == nullptr)
        return AVIERR_BADPARAM;
    *ppavi = nullptr;
    if (psi == nullptr)
        return AVIERR_BADPARAM;
    return vfw::guarded([&] {
        const auto file = AviFiles::find(pfile);
        if (!file)
            return AVIERR_BADHANDLE;
        std::shared_ptr<IAVIStream> stream;
        const HRESULT hr = file->createStream(stream, *psi);
        if (hr != AVIERR_OK)
            return hr;
        *ppavi = AviStreams::add(std::move(stream));
        return *ppavi ? AVIERR_OK : AVIERR_MEMORY;
    });
}

DWORD AVIStreamAddRef(PAVISTREAM pavi) {
    return vfw::guardedValue(0, [&] { return AviStreams::addRef(pavi); });
}

DWORD AVIStreamRelease(PAVISTREAM pavi) {
    // The result is 0 both when the last reference goes and when the release yields no count.
    return vfw::guardedValue(0, [&] { return AviStreams::release(pavi).value_or(0); });
}

HRESULT AVIStreamInfo(PAVISTREAM pavi, AVISTREAMINFO* psi, LONG lSize) {
    if (psi == nullptr || lSize < 0)
        return AVIERR_BADPARAM;
    std::memset(psi, 0, std::min<std::size_t>(static_cast<std::size_t>(lSize), sizeof *psi));
    return vfw::guarded([&] {
        const auto stream = AviStreams::find(pavi);
        if (!stream)
            return AVIERR_BADHANDLE;
        vfw::copyRecord(stream->info(), psi, lSize);
        return AVIERR_OK;
    });
}

LONG AVIStreamStart(PAVISTREAM pavi) {
    return vfw::guardedValue(-1, [&] {
        const auto stream = AviStreams::find(pavi);
        return stream ? static_cast<LONG>(stream->info().dwStart) : -1;
    });
}

LONG AVIStreamLength(PAVISTREAM pavi) {
    return vfw::guardedValue(-1, [&] {
        const auto stream = AviStreams::find(pavi);
        return stream ? static_cast<LONG>(stream->info().dwLength) : -1;
    });
}

// *lpcbFormat also carries the buffer's size in, so it cannot be cleared up front like the other
// calls' outputs; it is zeroed here only when there is no stream to answer.
HRESULT AVIStreamReadFormat(PAVISTREAM pavi, LONG lPos, void* lpFormat, LONG* lpcbFormat) {
    if (lpcbFormat == nullptr)
        return AVIERR_BADPARAM;
    return vfw::guarded([&] {
        const auto stream = AviStreams::find(pavi);
        if (!stream) {
            *lpcbFormat = 0;
            return AVIERR_BADHANDLE;
        }
        return stream->readFormat(lPos, lpFormat, lpcbFormat);
    });
}

HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, void* lpFormat, LONG cbFormat) {
    return vfw::guarded([&] {
        const auto stream = AviStreams::find(pavi);
        if (!stream)
            return AVIERR_BADHANDLE;
        return stream->setFormat(lPos, lpFormat, cbFormat);
    });
}

// The byte count comes before the sample count here, but after it in AVIStreamWrite; both are
// LONG*, so a swap compiles.
HRESULT AVIStreamRead(PAVISTREAM pavi, LONG lStart, LONG lSamples, void* lpBuffer, LONG cbBuffer,
                      LONG* plBytes, LONG* plSamples) {
    if (plBytes)
        *plBytes = 0;
    if (plSamples)
        *plSamples = 0;
    return vfw::guarded([&] {
        const auto stream = AviStreams::find(pavi);
        if (!stream)
            return AVIERR_BADHANDLE;
        return stream->read(lStart, lSamples, lpBuffer, cbBuffer, plBytes, plSamples);
    });
}

HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, void* lpBuffer, LONG cbBuffer,
                       DWORD dwFlags, LONG* plSampWritten, LONG* plBytesWritten) {
    if (plSampWritten)
        *plSampWritten = 0;
    if (plBytesWritten)
        *plBytesWritten = 0;
    return vfw::guarded([&] {
        const auto stream = AviStreams::find(pavi);
        if (!stream)
            return AVIERR_BADHANDLE;
        return stream->write(lStart, lSamples, lpBuffer, cbBuffer, dwFlags, plSampWritten,
                             plBytesWritten);
    });
}

LONG AVIStreamSampleToTime(PAVISTREAM pavi, LONG lSample) {
    return vfw::guardedValue(-1, [&]() -> LONG {
        const auto stream = AviStreams::find(pavi);
        if (!stream)
            return -1;
        const AVISTREAMINFO info = stream->info();
        const std::int64_t start = info.dwStart;
        // The position just past the last sample is accepted, so that the stream's end has a time:
        // start 0 and length 100 allow 0 to 100.
        if (info.dwRate == 0 || lSample < start || lSample > start + info.dwLength)
            return -1;
        const std::int64_t ms = vfw::sampleStartMs(lSample, info);
        return ms > std::numeric_limits<LONG>::max() ? -1 : static_cast<LONG>(ms);
    });
}

// Works from the end of the given millisecond, as AVIStreamSampleToTime rounds down. With scale
// 1001 and rate 30000, 33 ms gives (34 * 30000 - 1) / 1001000 = 1, where 33 * 30000 / 1001000
// would give 0. Samples at least a millisecond apart come back from their own start time; closer
// ones give the last that starts within it.
LONG AVIStreamTimeToSample(PAVISTREAM pavi, LONG lTime) {
    return vfw::guardedValue(-1, [&]() -> LONG {
        const auto stream = AviStreams::find(pavi);
        if (!stream)
            return -1;
        const AVISTREAMINFO info = stream->info();
        if (info.dwScale == 0 || info.dwRate == 0 || lTime < 0)
            return -1;
        // The last sample that starts at or before `lTime`, so that the two conversions invert
        // each other: floor(((t + 1) * rate - 1) / (scale * 1000)).
        const __int128 sample = (static_cast<__int128>(lTime + std::int64_t{1}) * info.dwRate - 1) /
                                (static_cast<__int128>(info.dwScale) * 1000);
        const std::int64_t first = info.dwStart;
        const std::int64_t last = first + info.dwLength;
        // Times outside the stream go to its nearest edge rather than failing; the upper edge is
        // the position just past the last sample.
        return static_cast<LONG>(std::clamp<__int128>(sample, first, last));
    });
}

// A result of -1 is either a handle with no stream or the stream's own answer that nothing was
// found.
LONG AVIStreamFindSample(PAVISTREAM pavi, LONG lPos, LONG lFlags) {
    return vfw::guardedValue(-1, [&] {
        const auto stream = AviStreams::find(pavi);
        return stream ? stream->findSample(lPos, lFlags) : -1;
    });
}
