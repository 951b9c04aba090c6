// SPDX-License-Identifier: GPL-3.0-or-later
// The wave writer: opening the target, copying the audio stream into it, closing it.
#include "export/AviWrite.h"

#include "platform/vcl/Dialogs.h"
#include "platform/win/mmsystem.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using namespace vcl;

namespace {

constexpr LONG maxLong = std::numeric_limits<LONG>::max();

const char* const memoryMessage = "Error Saving the Wave Audio: there is not enough memory to "
                                  "hold the sound.\nNo file was written.";
const char* const readMessage = "Error Saving the Wave Audio: the sound could not be read from "
                                "the AVI File.\nNo file was written.";
const char* const writeMessage = "Error Saving the Wave Audio: the file could not be written "
                                 "(the disk may be full).\nNo file was written.";

// What the stream says all of its samples take, asked without reading them: a few calls for
// fixed-size samples, one a chunk when each chunk is a sample.
std::uint64_t reportedByteCount(PAVISTREAM stream) {
    const LONG length = AVIStreamLength(stream);
    std::uint64_t total = 0;
    for (LONG pos = 0; pos < length;) {
        LONG bytes = 0;
        LONG samples = 0;
        if (AVIStreamRead(stream, pos, length - pos, nullptr, 0, &bytes, &samples) != AVIERR_OK ||
            samples <= 0)
            break;
        total += static_cast<std::uint64_t>(bytes);
        pos += samples;
    }
    return total;
}

} // namespace

namespace aviwrite {

std::string createErrorMessage(HRESULT result) {
    switch (static_cast<DWORD>(result)) {
    case 0x80044066:
        return "Error Creating TAVIWRITE: BADFORMAT";
    case 0x80044067:
        return "Error Creating TAVIWRITE: Memory Error";
    case 0x8004406D:
        return "Error Creating TAVIWRITE: File Read Error";
    case 0x8004406F:
        return "Error Creating TAVIWRITE: Disk FILEOPEN Error ";
    default:
        return "Error Saving BAD Win31-Win95 CODE.\nERROR STILL UNKNOWN!!! \nBTW, this program "
               "will work fine in Win 95!!!\nI'm still trying to fix this problem in Win 3.1.";
    }
}

std::uint64_t pcmByteCount(WORD channels, DWORD length, WORD bits) {
    // (2^16 - 1)^2 (2^32 - 1) < 2^64: the product cannot wrap.
    const std::uint64_t product = std::uint64_t{channels} * length * bits;
    std::uint64_t bytes = product / 8;
    const std::uint64_t eighths = product % 8;
    if (eighths > 4 || (eighths == 4 && (bytes & 1) != 0))
        ++bytes;
    return bytes;
}

std::vector<std::uint8_t> readWaveFormat(PAVISTREAM stream) {
    LONG size = 0;
    AVIStreamReadFormat(stream, 0, nullptr, &size);
    std::vector<std::uint8_t> format(
        std::max<std::size_t>(sizeof(WAVEFORMATEX), static_cast<std::size_t>(std::max(size, 0))));
    LONG asked = static_cast<LONG>(format.size());
    AVIStreamReadFormat(stream, 0, format.data(), &asked);
    return format;
}

std::uint64_t audioByteCount(const AVISTREAMINFO& info, PAVISTREAM stream,
                             const std::vector<std::uint8_t>& format) {
    WAVEFORMATEX wave{};
    std::memcpy(&wave, format.data(), std::min(format.size(), sizeof wave));
    if (wave.wFormatTag == WAVE_FORMAT_PCM && info.dwSampleSize != 0)
        return pcmByteCount(wave.nChannels, info.dwLength, wave.wBitsPerSample);
    return reportedByteCount(stream);
}

} // namespace aviwrite

TAVIWRITE::TAVIWRITE(const std::string& FileName)
    : OutFileName(FileName) {
    try {
        m_replacement = std::make_unique<ReplacementFile>(OutFileName);
    } catch (const EFCreateError&) {
        ShowMessage(aviwrite::createErrorMessage(AVIERR_FILEOPEN));
        return;
    }
    // The replacement ends in the target's extension: AVIFile picks the target's file handler.
    const HRESULT result =
        AVIFileOpen(&OutFile, m_replacement->path().c_str(), OF_WRITE | OF_CREATE, nullptr);
    if (result == AVIERR_OK) {
        Opened = true;
    } else {
        m_replacement.reset();
        ShowMessage(aviwrite::createErrorMessage(result));
    }
}

// One block holds the whole stream. It is filled by one read and written by one write, except
// where AVIFile's 32-bit sizes or the stream's own samples ask for more: a piece holds at most
// 2 GiB, and a stream whose samples are chunks (compressed audio of varying size) is read and
// written a chunk at a time.
std::int64_t TAVIWRITE::CopyStream(AVISTREAMINFO Info, PAVISTREAM Stream) {
    AVIFileCreateStream(OutFile, &OutStream, &Info);
    std::vector<std::uint8_t> format = aviwrite::readWaveFormat(Stream);
    AVIStreamSetFormat(OutStream, 0, format.data(), static_cast<LONG>(format.size()));

    const std::uint64_t byteCount = aviwrite::audioByteCount(Info, Stream, format);
    std::unique_ptr<std::uint8_t[]> block;
    try {
        block = std::make_unique_for_overwrite<std::uint8_t[]>(byteCount);
    } catch (const std::bad_alloc&) {
        discard(memoryMessage);
        return 0;
    }

    // A block too small for the stream (a PCM header whose bits disagree with its samples)
    // makes the read fail rather than cut the sound short.
    const LONG length = AVIStreamLength(Stream);
    std::uint64_t bytesRead = 0;
    for (LONG pos = 0; pos < length;) {
        std::uint8_t* at = block.get() + bytesRead;
        const auto room =
            static_cast<LONG>(std::min<std::uint64_t>(byteCount - bytesRead, maxLong));
        LONG bytes = 0;
        LONG samples = 0;
        if (AVIStreamRead(Stream, pos, length - pos, at, room, &bytes, &samples) != AVIERR_OK ||
            samples <= 0) {
            discard(readMessage);
            return static_cast<std::int64_t>(bytesRead);
        }
        bytesRead += static_cast<std::uint64_t>(bytes);
        if (AVIStreamWrite(OutStream, pos, samples, at, bytes, AVIIF_KEYFRAME, nullptr, nullptr) !=
            AVIERR_OK) {
            discard(writeMessage);
            return static_cast<std::int64_t>(bytesRead);
        }
        pos += samples;
    }
    m_copied = true;
    return static_cast<std::int64_t>(bytesRead);
}

void TAVIWRITE::Close() {
    if (OutStream)
        AVIStreamRelease(OutStream);
    if (OutFile)
        AVIFileRelease(OutFile);
    OutStream = nullptr;
    OutFile = nullptr;
    // The last release completed the file, or removed it when it could not be completed.
    const std::unique_ptr<ReplacementFile> replacement = std::move(m_replacement);
    if (!replacement || !m_copied)
        return;
    try {
        replacement->commit();
    } catch (const EWriteError&) {
        ShowMessage(writeMessage);
    } catch (const EFCreateError&) {
        ShowMessage(aviwrite::createErrorMessage(AVIERR_FILEOPEN));
    }
}

void TAVIWRITE::discard(const std::string& message) {
    m_copied = false;
    Close();
    ShowMessage(message);
}
