// SPDX-License-Identifier: GPL-3.0-or-later
// The object behind a PAVIFILE: an open AVI or WAVE file, as its file handler presents it.
//
// Implementations never throw. A file opened for writing is completed on disk when the object
// is destroyed, which happens once the last handle and the last of its streams are released.
#pragma once

#include "platform/vfw/IAVIStream.h"

#include <memory>

struct IAVIFile {
    IAVIFile() = default;
    IAVIFile(const IAVIFile&) = delete;
    IAVIFile& operator=(const IAVIFile&) = delete;
    virtual ~IAVIFile() = default;

    virtual AVIFILEINFO info() const = 0;

    // The `index`th stream of type `type` (any type when `type` is 0), or AVIERR_NODATA.
    virtual HRESULT getStream(std::shared_ptr<IAVIStream>& stream, DWORD type, LONG index) = 0;
    virtual HRESULT createStream(std::shared_ptr<IAVIStream>& stream,
                                 const AVISTREAMINFO& info) = 0;
};
