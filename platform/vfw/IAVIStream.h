// SPDX-License-Identifier: GPL-3.0-or-later
// The object behind a PAVISTREAM: one stream of an open AVI or WAVE file.
//
// Positions are samples: frames for video, blocks of dwSampleSize bytes for fixed-size audio.
// Implementations never throw; every call returns the AVIFile result code the API passes on.
// A stream is used from one thread at a time and keeps its file open while it lives.
#pragma once

#include "platform/vfw/avifile.h"

#include <memory>

namespace vfw {
class DecoderShelf;
class SharedPictures;
} // namespace vfw

struct IAVIStream {
    IAVIStream() = default;
    IAVIStream(const IAVIStream&) = delete;
    IAVIStream& operator=(const IAVIStream&) = delete;
    virtual ~IAVIStream() = default;

    virtual AVISTREAMINFO info() const = 0;

    // AVIStreamFindSample: the position of the sample that `flags` asks for, or -1.
    virtual LONG findSample(LONG pos, LONG flags) const = 0;

    // AVIStreamReadFormat: the format in effect at `pos` (palette changes applied); a null
    // `format` asks only its size.
    virtual HRESULT readFormat(LONG pos, void* format, LONG* size) const = 0;
    virtual HRESULT setFormat(LONG pos, const void* format, LONG size) = 0;

    // AVIStreamRead: a null `buffer` asks only the sizes.
    virtual HRESULT read(LONG start, LONG samples, void* buffer, LONG bufferSize, LONG* bytes,
                         LONG* samplesRead) = 0;
    virtual HRESULT write(LONG start, LONG samples, const void* buffer, LONG bufferSize,
                          DWORD flags, LONG* samplesWritten, LONG* bytesWritten) = 0;

    // The pictures that the frame readers of this stream, in every open of its file, share (see
    // SharedPictures); null when they share none.
    virtual std::shared_ptr<vfw::SharedPictures> sharedPictures() const { return nullptr; }
    // Where the last frame reader of this stream to close leaves its decoder for the next (see
    // DecoderShelf); null when they leave none.
    virtual std::shared_ptr<vfw::DecoderShelf> decoderShelf() const { return nullptr; }
};
