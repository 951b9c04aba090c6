// SPDX-License-Identifier: GPL-3.0-or-later
// The one table behind every handle the platform hands out: AVIFile files and streams, frame
// readers, DrawDib contexts and MCI devices. A handle is a number that names one object for the
// object's whole life as a handle, and then nothing.
//
// Numbers are not given out again: wide handles (32 bits) count up from 0x10000 and come round
// only after about four billion more; narrow ones (16 bits, for handles that the callers' records
// keep in a WORD) count up from 1 and come round after 65535 more, and a number still live is
// always skipped. Each entry knows the type of its object, so a live handle of one kind passed
// where another kind is expected is refused as a stale one is: a call reaches the object its
// handle named, or none.
//
// Thread-safe. An object's last reference is dropped outside the table's lock, so that its
// destructor (a file writer completing its file, a device ending its threads) holds up no one.
#pragma once

#include "platform/win/windef.h"

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace win {

enum class HandleWidth {
    Narrow, // 1 to 0xFFFF
    Wide,   // 0x10000 to 0xFFFFFFFF
};

class HandleTable {
public:
    using Handle = std::uint32_t;

    // The process's table.
    static HandleTable& instance() {
        static HandleTable table;
        return table;
    }

    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    // At the process's end an object whose handle was never released is left allocated and out
    // of reach, so that a leak check reports it where it was made, rather than the table freeing
    // it (or keeping it in reach) and hiding the caller's missing release.
    ~HandleTable() {
        for (auto& entry : m_entries)
            new std::shared_ptr<void>(std::move(entry.second.object));
    }

    // A new handle of `object` with one reference; 0 when every number of `width` is taken. The
    // type is named, never deduced: a handle of a T is found only as a T.
    template <class T>
    Handle add(std::type_identity_t<std::shared_ptr<T>> object, HandleWidth width) {
        const Handle handle = reserve<T>(width);
        if (handle != 0)
            commit<T>(handle, std::move(object));
        return handle;
    }

    // A new handle for an object of type T that needs its handle before it can be made; `find`
    // answers null for it until `commit`. 0 when every number of `width` is taken.
    template <class T>
    Handle reserve(HandleWidth width) {
        return reserveNumber(kindOf<T>(), width);
    }

    // Puts `object` under the reserved `handle`, or frees the handle when `object` is null.
    template <class T>
    void commit(Handle handle, std::type_identity_t<std::shared_ptr<T>> object) {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(handle);
        if (it == m_entries.end() || it->second.kind != kindOf<T>() || it->second.object)
            return;
        if (object)
            it->second.object = std::move(object);
        else
            m_entries.erase(it);
    }

    // The object behind `handle`, or null when `handle` is not a live handle of a T.
    template <class T>
    std::shared_ptr<T> find(Handle handle) const {
        const std::lock_guard lock(m_mutex);
        const Entry* entry = live(handle, kindOf<T>());
        return entry ? std::static_pointer_cast<T>(entry->object) : nullptr;
    }

    // One more reference to `handle`: the new count, or 0 when it is not a live handle of a T.
    template <class T>
    DWORD addRef(Handle handle) {
        const std::lock_guard lock(m_mutex);
        Entry* entry = live(handle, kindOf<T>());
        return entry ? ++entry->count : 0;
    }

    // One reference less: the count left, at 0 the handle dies; nothing when `handle` is not a
    // live handle of a T.
    template <class T>
    std::optional<DWORD> release(Handle handle) {
        std::shared_ptr<void> last;
        const std::lock_guard lock(m_mutex);
        Entry* entry = live(handle, kindOf<T>());
        if (!entry)
            return std::nullopt;
        const DWORD count = --entry->count;
        if (count == 0) {
            last = std::move(entry->object);
            m_entries.erase(handle);
        }
        return count;
    }

    // Ends `handle` whatever its count and hands its object to the caller; null when `handle` is
    // not a live handle of a T.
    template <class T>
    std::shared_ptr<T> remove(Handle handle) {
        const std::lock_guard lock(m_mutex);
        Entry* entry = live(handle, kindOf<T>());
        if (!entry)
            return nullptr;
        auto object = std::static_pointer_cast<T>(std::move(entry->object));
        m_entries.erase(handle);
        return object;
    }

private:
    // One per type of object; its address is what entries compare.
    template <class T>
    static constexpr char kindTag = 0;
    using Kind = const char*;

    struct Entry {
        Kind kind = nullptr;
        std::shared_ptr<void> object; // null while reserved
        DWORD count = 1;
    };

    template <class T>
    static Kind kindOf() {
        return &kindTag<T>;
    }

    Handle reserveNumber(Kind kind, HandleWidth width) {
        const bool wide = width == HandleWidth::Wide;
        const Handle first = wide ? 0x10000 : 1;
        const Handle last = wide ? 0xFFFFFFFF : 0xFFFF;
        const std::lock_guard lock(m_mutex);
        Handle& next = wide ? m_nextWide : m_nextNarrow;
        // Every number of the range live would take this loop round once; far fewer ever are.
        for (Handle tried = 0; tried <= last - first; ++tried) {
            const Handle handle = next;
            next = next == last ? first : next + 1;
            if (m_entries.try_emplace(handle, Entry{kind, nullptr, 1}).second)
                return handle;
        }
        return 0;
    }

    Entry* live(Handle handle, Kind kind) {
        const auto it = m_entries.find(handle);
        return it != m_entries.end() && it->second.kind == kind && it->second.object ? &it->second
                                                                                     : nullptr;
    }
    const Entry* live(Handle handle, Kind kind) const {
        return const_cast<HandleTable*>(this)->live(handle, kind);
    }

    mutable std::mutex m_mutex;
    std::unordered_map<Handle, Entry> m_entries;
    Handle m_nextNarrow = 1;
    Handle m_nextWide = 0x10000;
};

} // namespace win
