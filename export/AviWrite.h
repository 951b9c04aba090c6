// SPDX-License-Identifier: GPL-3.0-or-later
// TAVIWRITE: writes one audio stream into a new file through AVIFile (a RIFF WAVE file when the
// name ends in ".wav"), and the arithmetic the wave export decides with.
//
// A writer lives for one command on the user-interface thread: Create opens the target, CopyStream
// copies the source stream into it, Close releases the stream and then the file, which completes
// it on disk. The writer owns OutFile and OutStream between Create and Close; the caller calls
// Close before the writer goes away. The file is written beside the target and takes its place
// once it is whole, so that a failure, told to the user in a message box, leaves an existing file
// of that name as it was.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileReplace.h"
#include "platform/vfw/avifile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAVIWRITE : public vcl::TObject {
public:
    // Create: opens a file to replace `FileName` for writing; on failure shows the message for
    // AVIFileOpen's result and leaves Opened false.
    explicit TAVIWRITE(const std::string& FileName);

    // Creates OutStream with the source's header and format and copies all of the source's data
    // into it. Returns the number of bytes read from the source; on a failure tells the user and
    // closes the writer, which then leaves the target as it was.
    std::int64_t CopyStream(AVISTREAMINFO Info, PAVISTREAM Stream);

    // Releases OutStream, then OutFile, and clears both; after a whole copy the completed file
    // then takes the target's place, and a failure to do so is told. A second call does nothing.
    void Close();

    PAVIFILE OutFile = nullptr;
    PAVISTREAM OutStream = nullptr;
    std::string OutFileName;
    bool Opened = false;

private:
    // Closes the writer, dropping what it wrote, then shows `message`.
    void discard(const std::string& message);

    // What AVIFileOpen writes into until it is complete; null once dropped or in place.
    std::unique_ptr<vcl::ReplacementFile> m_replacement;
    bool m_copied = false;
};

namespace aviwrite {

// The message Create shows for a non-zero result of AVIFileOpen.
std::string createErrorMessage(HRESULT result);

// The most sound data a wave file holds: RIFF sizes are 32 bits, and the header takes the rest.
// Our wave writer refuses to write past it.
constexpr std::uint64_t maxWaveDataBytes = 0xFFFFFFFFull - 4096;

// Bytes of `channels` x `length` samples of `bits` bits: the product divided by 8 and rounded to
// the nearest integer, ties to even, in 64 bits, so that long tracks do not wrap.
std::uint64_t pcmByteCount(WORD channels, DWORD length, WORD bits);

// The stream's whole format, zero-filled to at least the 18-byte WAVEFORMATEX.
std::vector<std::uint8_t> readWaveFormat(PAVISTREAM stream);

// The bytes CopyStream reads: for PCM in fixed-size samples pcmByteCount of the header's channels,
// the source's dwLength and its bits; for every other stream (compressed audio, or samples that
// are chunks) the byte size the stream reports for all of its samples.
std::uint64_t audioByteCount(const AVISTREAMINFO& info, PAVISTREAM stream,
                             const std::vector<std::uint8_t>& format);

} // namespace aviwrite
