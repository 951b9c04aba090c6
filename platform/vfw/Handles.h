// Handles of the AVIFile surface: the raw pointers that the C-style calls pass around, each
// standing for a counted reference to a live object.
//
// A handle is valid from `add` until its count drops to zero; the registry refuses every other
// pointer, so a stale or foreign handle gives the API's error code instead of a crash. The object
// itself lives on while something inside the library still shares it (a stream keeps its file).
// Thread-safe: the playback device opens and closes its own objects from its own thread.
#pragma once

#include "platform/win/windef.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace vfw {

template <class T>
class HandleRegistry {
public:
    HandleRegistry() = default;
    HandleRegistry(const HandleRegistry&) = delete;
    HandleRegistry& operator=(const HandleRegistry&) = delete;
    // At the process's end: an object whose handle was never released is left allocated and out
    // of reach, so that a leak check reports it (where it was made) instead of the registry
    // freeing it or keeping it in reach, which would hide the caller's missing release.
    ~HandleRegistry() {
        for (auto& entry : m_entries)
            new std::shared_ptr<T>(std::move(entry.second.object));
    }

    // Returns the handle of `object` with one more reference; a new handle starts at one.
    T* add(std::shared_ptr<T> object) {
        T* const handle = object.get();
        const std::lock_guard lock(m_mutex);
        auto& entry = m_entries[handle];
        if (!entry.object)
            entry.object = std::move(object);
        ++entry.count;
        return handle;
    }

    // The object behind `handle`, or null when the handle is not live.
    std::shared_ptr<T> find(T* handle) const {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(handle);
        return it == m_entries.end() ? nullptr : it->second.object;
    }

    // Returns the new count, or 0 for a handle that is not live.
    DWORD addRef(T* handle) {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(handle);
        return it == m_entries.end() ? 0 : ++it->second.count;
    }

    // Returns the new count; at zero the handle dies and its reference to the object is dropped
    // outside the lock, so that a destructor which completes a file does not hold up other threads.
    DWORD release(T* handle) {
        std::shared_ptr<T> last;
        DWORD count = 0;
        {
            const std::lock_guard lock(m_mutex);
            const auto it = m_entries.find(handle);
            if (it == m_entries.end())
                return 0;
            count = --it->second.count;
            if (count == 0) {
                last = std::move(it->second.object);
                m_entries.erase(it);
            }
        }
        return count;
    }

private:
    struct Entry {
        std::shared_ptr<T> object;
        DWORD count = 0;
    };
    mutable std::mutex m_mutex;
    std::unordered_map<T*, Entry> m_entries;
};

} // namespace vfw
