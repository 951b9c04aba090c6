// SPDX-License-Identifier: GPL-3.0-or-later
// The handles of the AVIFile surface (PAVIFILE, PAVISTREAM, PGETFRAME): numbers from the
// platform's handle table, carried in the pointer types the calls take, each standing for counted
// references to one live object.
//
// A handle is valid from `add` until its count drops to zero, and is never valid again; a stale,
// foreign or made-up handle finds nothing, so the call gives its error code. The object itself
// lives on while something inside the library still shares it (a stream keeps its file).
// Thread-safe: the playback device opens and closes its own objects from its own thread.
#pragma once

#include "platform/vfw/avifile.h"
#include "platform/win/HandleTable.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

struct IAVIFile;
struct IAVIStream;
struct IGetFrame;

namespace vfw {

template <class Object, class Handle>
class Handles {
public:
    // A new handle of `object` with one reference; null when the table has no number left.
    static Handle add(std::shared_ptr<Object> object) {
        const auto number = table().template add<Object>(std::move(object), win::HandleWidth::Wide);
        return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(number));
    }

    // The object behind `handle`, or null when it is not a live handle of this kind.
    static std::shared_ptr<Object> find(Handle handle) {
        return table().template find<Object>(number(handle));
    }

    // The new count, or 0 for a handle that is not live.
    static DWORD addRef(Handle handle) { return table().template addRef<Object>(number(handle)); }

    // The count left (at 0 the handle dies), or nothing for a handle that is not live.
    static std::optional<DWORD> release(Handle handle) {
        return table().template release<Object>(number(handle));
    }

private:
    static win::HandleTable& table() { return win::HandleTable::instance(); }

    // The table's number in `handle`; 0 (no handle) for a value no number can be.
    static win::HandleTable::Handle number(Handle handle) {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        return value > std::numeric_limits<win::HandleTable::Handle>::max()
                   ? 0
                   : static_cast<win::HandleTable::Handle>(value);
    }
};

using AviFiles = Handles<IAVIFile, PAVIFILE>;
using AviStreams = Handles<IAVIStream, PAVISTREAM>;
using FrameReaders = Handles<IGetFrame, PGETFRAME>;

} // namespace vfw
